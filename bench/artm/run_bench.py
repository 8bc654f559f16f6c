#!/usr/bin/python3
"""ARTM engine benchmark against gensim's LdaModel and scikit-learn's batch LDA, in one run.

    run_bench.py --bin BUILD/bin --work DIR [--corpora synthetic,manpages] [--K 100]
                 [--iters 40] [--savestep 2] [--threads 2] [--command FILE]
                 [--gensim-passes 1] [--sklearn-iter 10] [--speed-iters 5]

The corpora are those of the Gibbs benchmark (bench/gibbs: the generated one with
100 known topics from gibbs_bench, and the English manual pages from
make_manpages_bags.py), built into DIR when missing. For each corpus it
  1. trains gensim's LdaModel (online variational Bayes, one process) and
     scikit-learn's LatentDirichletAllocation (learning_method="batch",
     n_jobs=2), each in its own process (wall time, CPU time, peak memory);
  2. runs the engine through artm_bench, taking the words' Phi every --savestep
     iterations with the engine's elapsed time (set-up and iterations);
  3. scores every model the same way (the Gibbs benchmark's scorer): held-out
     perplexity by document completion on the test bags and UMass coherence of
     each topic's top 10 words on the training bags;
  4. reports the engine's time to reach gensim's and scikit-learn's perplexity
     and the ratio reference time / engine time;
  5. measures token x topic products per second per iteration at K = 100 and
     K = 1000 on one and two threads, with the peak memory of each run.
Every figure is printed and written to DIR/results.json.
Must run under Debian's /usr/bin/python3 (the gensim and scikit-learn packages).
"""
import argparse
import importlib.util
import json
import os
import resource
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("gibbs_run_bench", os.path.join(HERE, "..", "gibbs", "run_bench.py"))
gibbs = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(gibbs)


# ---------------------------------------------------------------- reference models (own processes)

def train_gensim_ldamodel(train, k, passes, seed, out):
    from gensim.models import LdaModel
    docs, v = gibbs.read_bags(train)
    corpus = []
    for d in docs:
        ids, counts = np.unique(d, return_counts=True)
        corpus.append(list(zip(ids.tolist(), counts.tolist())))
    id2word = {i: str(i) for i in range(v)}
    t0, c0 = time.perf_counter(), gibbs.cpu_seconds()
    model = LdaModel(corpus=corpus, id2word=id2word, num_topics=k, passes=passes, random_state=seed)
    t, c = time.perf_counter() - t0, gibbs.cpu_seconds() - c0
    np.save(out, model.get_topics().astype(np.float64))
    return t, c


def train_sklearn_batch(train, k, max_iter, seed, out):
    from sklearn.decomposition import LatentDirichletAllocation
    from joblib.externals.loky import get_reusable_executor
    docs, v = gibbs.read_bags(train)
    x = gibbs.to_csr(docs, v)
    t0, c0 = time.perf_counter(), gibbs.cpu_seconds()
    model = LatentDirichletAllocation(n_components=k, max_iter=max_iter, learning_method="batch", n_jobs=2,
                                      random_state=seed)
    model.fit(x)
    t = time.perf_counter() - t0
    get_reusable_executor().shutdown(wait=True)  # so that the workers' CPU is counted
    c = gibbs.cpu_seconds() - c0
    np.save(out, model.components_ / model.components_.sum(axis=1, keepdims=True))
    return t, c


def reference_main(argv):
    kind, train, k, n, seed, out = argv[0], argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5]
    t, c = (train_gensim_ldamodel if kind == "gensim" else train_sklearn_batch)(train, k, n, seed, out)
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    rss_children = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
    print(json.dumps({"seconds": t, "cpu_seconds": c, "peak_rss_mib": max(rss, rss_children)}))


def run_reference(kind, train, k, n, seed, out):
    r = subprocess.run([sys.executable, os.path.abspath(__file__), "--reference", kind, train, str(k), str(n),
                        str(seed), out], capture_output=True, text=True, check=True)
    return json.loads(r.stdout.strip().splitlines()[-1])


# ---------------------------------------------------------------- engine runs

def run_engine(binary, bags, k, iters, threads, seed, command=None, savestep=0, snapshots=None):
    cmd = [binary, "run", bags, "-K", str(k), "--iters", str(iters), "--threads", str(threads), "--seed", str(seed),
           "--savestep", str(savestep)]
    if command:
        cmd += ["--command", command]
    if snapshots:
        cmd += ["--snapshots", snapshots]
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    res = {"snapshots": []}
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0] == "snapshot":
            res["snapshots"].append((int(parts[1]), float(parts[2]), float(parts[3]), parts[4]))
        else:
            for key, val in zip(parts[0::2], parts[1::2]):
                try:
                    res[key] = float(val)
                except ValueError:
                    pass
    return res


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--reference":
        reference_main(sys.argv[2:])
        return
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--corpora", default="synthetic,manpages")
    ap.add_argument("--K", type=int, default=100)
    ap.add_argument("--iters", type=int, default=40)
    ap.add_argument("--savestep", type=int, default=2)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--command", default=None, help="command text file of the engine runs")
    ap.add_argument("--gensim-passes", type=int, default=1)
    ap.add_argument("--sklearn-iter", type=int, default=10)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--speed-iters", type=int, default=5)
    ap.add_argument("--skip-speed", action="store_true")
    ap.add_argument("--skip-quality", action="store_true")
    ap.add_argument("--skip-references", action="store_true", help="score the engine only")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    engine = os.path.join(args.bin, "artm_bench")
    command_text = open(args.command).read() if args.command else ""
    results = {"command": command_text}
    corpora = gibbs.prepare_corpora(args)  # uses args.bin/gibbs_bench and args.corpora
    for name, (train, test) in corpora.items():
        train_docs, v = gibbs.read_bags(train)
        test_docs, _ = gibbs.read_bags(test)
        ntok = int(sum(len(d) for d in train_docs))
        r = {"train_docs": len(train_docs), "test_docs": len(test_docs), "vocabulary": v, "train_tokens": ntok}
        print(f"\n=== {name}: {len(train_docs)} training documents, {ntok} tokens, vocabulary {v}, "
              f"{len(test_docs)} test documents", flush=True)
        if not args.skip_speed:
            speed = []
            for k, threads in ((100, 1), (100, 2), (1000, 1), (1000, 2)):
                e = run_engine(engine, train, k, args.speed_iters, threads, args.seed, args.command)
                row = {"K": k, "threads": threads, "s_per_iter": e["s_per_iter"],
                       "token_topics_per_s": e["token_topics_per_s"],
                       "token_topics_per_s_per_thread": e["token_topics_per_s_per_thread"],
                       "token_topics_per_cpu_s": e["token_topics_per_cpu_s"], "setup_s": e["setup_s"],
                       "peak_rss_MiB": e["peak_rss_MiB"], "rss_before_MiB": e["rss_before_MiB"]}
                speed.append(row)
                print(f"speed K={k} threads={threads}: {row['s_per_iter']:.3f} s/iteration, "
                      f"{row['token_topics_per_s'] / 1e6:.0f} M token x topics/s "
                      f"({row['token_topics_per_s_per_thread'] / 1e6:.0f} M per thread, "
                      f"{row['token_topics_per_cpu_s'] / 1e6:.0f} M per CPU-second), set-up {row['setup_s']:.2f} s, "
                      f"peak RSS {row['peak_rss_MiB']:.0f} MiB (bags alone {row['rss_before_MiB']:.0f} MiB)",
                      flush=True)
            r["speed"] = speed
        if not args.skip_quality:
            k = args.K
            scorer = gibbs.Scorer(train_docs, test_docs, v)
            refs = {}
            if not args.skip_references:
                for kind, n in (("gensim", args.gensim_passes), ("sklearn", args.sklearn_iter)):
                    out = os.path.join(args.work, name, f"phi_{kind}_ldamodel.npy")
                    m = run_reference(kind, train, k, n, args.seed, out)
                    phi = np.load(out)
                    m["umass"] = scorer.umass(phi)
                    m["perplexity"] = scorer.perplexity(phi)
                    refs[kind] = m
                    print(f"{kind}: {m['seconds']:.1f} s wall, {m['cpu_seconds']:.1f} s CPU, peak RSS "
                          f"{m['peak_rss_mib']:.0f} MiB, UMass {m['umass']:.3f}, perplexity {m['perplexity']:.1f}",
                          flush=True)
            snapdir = os.path.join(args.work, name, "artm_snap")
            os.makedirs(snapdir, exist_ok=True)
            e = run_engine(engine, train, k, args.iters, args.threads, args.seed, args.command, args.savestep,
                           os.path.join(snapdir, "phi"))
            curve = []
            for it, secs, cpu, path in e["snapshots"]:
                phi = gibbs.read_phi(path, k, v)
                point = {"iteration": it, "seconds": secs, "cpu_seconds": cpu, "umass": scorer.umass(phi),
                         "perplexity": scorer.perplexity(phi)}
                curve.append(point)
                os.remove(path)
                print(f"engine iteration {it}: {secs:.2f} s wall, {cpu:.2f} s CPU, UMass {point['umass']:.3f}, "
                      f"perplexity {point['perplexity']:.1f}", flush=True)
            r["engine_run"] = {"peak_rss_MiB": e["peak_rss_MiB"], "s_per_iter": e["s_per_iter"],
                               "token_topics_per_s": e["token_topics_per_s"], "threads": args.threads,
                               "curve": curve}
            r["references"] = refs
            for kind, m in refs.items():
                reach = next((p for p in curve if p["perplexity"] <= m["perplexity"]), None)
                if reach:
                    m["engine_reach"] = {"iteration": reach["iteration"], "seconds": reach["seconds"],
                                         "cpu_seconds": reach["cpu_seconds"], "umass": reach["umass"],
                                         "ratio": m["seconds"] / reach["seconds"],
                                         "cpu_ratio": m["cpu_seconds"] / reach["cpu_seconds"]}
                    print(f"engine reaches {kind}'s perplexity at iteration {reach['iteration']} (UMass "
                          f"{reach['umass']:.3f}): wall {m['seconds']:.1f} s / {reach['seconds']:.2f} s = "
                          f"{m['engine_reach']['ratio']:.1f}x; CPU {m['cpu_seconds']:.1f} s / "
                          f"{reach['cpu_seconds']:.2f} s = {m['engine_reach']['cpu_ratio']:.1f}x", flush=True)
                else:
                    m["engine_reach"] = None
                    print(f"engine does not reach {kind}'s perplexity within {args.iters} iterations", flush=True)
        results[name] = r
        with open(os.path.join(args.work, "results.json"), "w") as f:
            json.dump(results, f, indent=1)
    print(f"\nresults: {os.path.join(args.work, 'results.json')}")


if __name__ == "__main__":
    main()
