#!/usr/bin/python3
"""Gibbs LDA engine benchmark against gensim and scikit-learn, in one run.

    run_bench.py --bin BUILD/bin --work DIR [--corpora synthetic,manpages] [--K 100]
                 [--iters 60] [--savestep 3] [--gensim-passes 3] [--sklearn-iter 10]

For each corpus (a generated one with 100 known topics, and one built from the
machine's English manual pages by make_manpages_bags.py) it
  1. trains gensim's LdaMulticore (workers=2) and scikit-learn's
     LatentDirichletAllocation (n_jobs=2), each in its own process (time and
     peak memory of that process);
  2. runs the engine through gibbs_bench on two threads, taking Phi every
     --savestep sweeps with the engine's elapsed time (set-up and sampling);
  3. scores every model the same way: UMass coherence of the top 10 words of
     each topic (document co-occurrence in the training bags, mean over
     topics) and held-out perplexity by document completion on the test bags
     (theta folded in on the even positions with Phi fixed, perplexity of the
     odd positions);
  4. reports the engine's time to reach both the coherence and the perplexity
     of each reference, and the ratio reference time / engine time;
  5. measures tokens per second per thread at K = 100 and K = 1000 on one and
     two threads, with the peak memory of each run.
Every figure is printed and written to DIR/results.json.
Must run under Debian's /usr/bin/python3 (the gensim and scikit-learn packages).
"""
import argparse
import json
import os
import re
import resource
import subprocess
import sys
import time

import numpy as np
import scipy.sparse as sp

HERE = os.path.dirname(os.path.abspath(__file__))


def read_bags(path):
    with open(path) as f:
        m, v = map(int, f.readline().split())
        docs = [np.array(line.split(), dtype=np.int64) for line in f]
    assert len(docs) == m
    return docs, v


def to_csr(docs, v):
    indptr = np.zeros(len(docs) + 1, dtype=np.int64)
    indptr[1:] = np.cumsum([len(d) for d in docs])
    indices = np.concatenate(docs) if docs else np.zeros(0, dtype=np.int64)
    x = sp.csr_matrix((np.ones(len(indices)), indices, indptr), shape=(len(docs), v))
    x.sum_duplicates()
    return x


# ---------------------------------------------------------------- reference models (own processes)

def cpu_seconds():
    a = resource.getrusage(resource.RUSAGE_SELF)
    b = resource.getrusage(resource.RUSAGE_CHILDREN)
    return a.ru_utime + a.ru_stime + b.ru_utime + b.ru_stime


def train_gensim(train, k, passes, seed, out):
    from gensim.models import LdaMulticore
    docs, v = read_bags(train)
    corpus = []
    for d in docs:
        ids, counts = np.unique(d, return_counts=True)
        corpus.append(list(zip(ids.tolist(), counts.tolist())))
    id2word = {i: str(i) for i in range(v)}
    t0, c0 = time.perf_counter(), cpu_seconds()
    model = LdaMulticore(corpus=corpus, id2word=id2word, num_topics=k, workers=2, passes=passes,
                         random_state=seed)
    t, c = time.perf_counter() - t0, cpu_seconds() - c0  # the worker pool has ended: its CPU is counted
    np.save(out, model.get_topics().astype(np.float64))
    return t, c


def train_sklearn(train, k, max_iter, seed, out):
    from sklearn.decomposition import LatentDirichletAllocation
    docs, v = read_bags(train)
    x = to_csr(docs, v)
    from joblib.externals.loky import get_reusable_executor
    t0, c0 = time.perf_counter(), cpu_seconds()
    model = LatentDirichletAllocation(n_components=k, max_iter=max_iter, n_jobs=2, random_state=seed)
    model.fit(x)
    t = time.perf_counter() - t0
    get_reusable_executor().shutdown(wait=True)  # so that the workers' CPU is counted
    c = cpu_seconds() - c0
    phi = model.components_ / model.components_.sum(axis=1, keepdims=True)
    np.save(out, phi)
    return t, c


def reference_main(argv):
    kind, train, k, n, seed, out = argv[0], argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5]
    t, c = (train_gensim if kind == "gensim" else train_sklearn)(train, k, n, seed, out)
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    rss_children = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
    print(json.dumps({"seconds": t, "cpu_seconds": c, "peak_rss_mib": rss, "peak_rss_child_mib": rss_children}))


def run_reference(kind, train, k, n, seed, out):
    r = subprocess.run([sys.executable, os.path.abspath(__file__), "--reference", kind, train, str(k), str(n),
                        str(seed), out], capture_output=True, text=True, check=True)
    return json.loads(r.stdout.strip().splitlines()[-1])


# ---------------------------------------------------------------- scores

class Scorer:
    def __init__(self, train_docs, test_docs, v, fold_alpha=0.1, fold_iters=30):
        xb = to_csr(train_docs, v)
        xb.data[:] = 1.0
        self.xbin = xb.tocsc()
        self.df = np.asarray(self.xbin.sum(axis=0)).ravel()
        obs = [d[0::2] for d in test_docs]
        held = [d[1::2] for d in test_docs]
        self.xo = to_csr(obs, v).tocoo()
        self.xh = to_csr(held, v).tocoo()
        self.fold_alpha = fold_alpha
        self.fold_iters = fold_iters
        self.ntest = len(test_docs)

    def umass(self, phi, top=10):
        scores = []
        for k in range(phi.shape[0]):
            idx = np.argsort(-phi[k])[:top]
            sub = self.xbin[:, idx]
            co = (sub.T @ sub).toarray()
            s = 0.0
            for m in range(1, top):
                for l in range(m):
                    s += np.log((co[m, l] + 1.0) / max(self.df[idx[l]], 1.0))
            scores.append(s)
        return float(np.mean(scores))

    @staticmethod
    def _dots(theta, phi, rows, cols, chunk=40000):
        out = np.empty(len(rows))
        for a in range(0, len(rows), chunk):
            r, c = rows[a:a + chunk], cols[a:a + chunk]
            out[a:a + chunk] = np.einsum("ik,ki->i", theta[r], phi[:, c])
        return out

    def perplexity(self, phi):
        phi = np.maximum(phi, 1e-12)
        phi = phi / phi.sum(axis=1, keepdims=True)
        k = phi.shape[0]
        theta = np.full((self.ntest, k), 1.0 / k)
        r, c, x = self.xo.row, self.xo.col, self.xo.data
        for _ in range(self.fold_iters):
            dots = self._dots(theta, phi, r, c)
            ratio = sp.csr_matrix((x / dots, (r, c)), shape=(self.ntest, phi.shape[1]))
            theta = theta * np.asarray(ratio @ phi.T) + self.fold_alpha
            theta /= theta.sum(axis=1, keepdims=True)
        dots = self._dots(theta, phi, self.xh.row, self.xh.col)
        ll = float(np.sum(self.xh.data * np.log(dots)))
        return float(np.exp(-ll / self.xh.data.sum()))


def read_phi(path, k, v):
    return np.fromfile(path, dtype=np.float32).reshape(k, v).astype(np.float64)


# ---------------------------------------------------------------- engine runs

def run_engine(binary, bags, k, iters, threads, seed, savestep=0, snapshots=None, alpha=0.1, beta=0.01):
    cmd = [binary, "run", bags, "-K", str(k), "--iters", str(iters), "--threads", str(threads), "--seed", str(seed),
           "--alpha", str(alpha), "--beta", str(beta), "--savestep", str(savestep)]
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


def prepare_corpora(args):
    corpora = {}
    gen = os.path.join(args.bin, "gibbs_bench")
    for name in args.corpora.split(","):
        d = os.path.join(args.work, name)
        os.makedirs(d, exist_ok=True)
        train, test = os.path.join(d, "train.bags"), os.path.join(d, "test.bags")
        if not (os.path.exists(train) and os.path.exists(test)):
            if name == "synthetic":
                subprocess.run([gen, "gen", train, "--docs", "25000", "--vocab", "20000", "--topics", "100",
                                "--doclen", "200", "--seed", "1"], check=True)
                subprocess.run([gen, "gen", test, "--docs", "2500", "--vocab", "20000", "--topics", "100",
                                "--doclen", "200", "--seed", "2"], check=True)
            elif name == "manpages":
                subprocess.run([sys.executable, os.path.join(HERE, "make_manpages_bags.py"), d], check=True)
        corpora[name] = (train, test)
    return corpora


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--reference":
        reference_main(sys.argv[2:])
        return
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--corpora", default="synthetic,manpages")
    ap.add_argument("--K", type=int, default=100)
    ap.add_argument("--iters", type=int, default=60)
    ap.add_argument("--savestep", type=int, default=3)
    ap.add_argument("--gensim-passes", type=int, default=3)
    ap.add_argument("--sklearn-iter", type=int, default=10)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--speed-iters", type=int, default=10)
    ap.add_argument("--skip-speed", action="store_true")
    ap.add_argument("--skip-quality", action="store_true")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    engine = os.path.join(args.bin, "gibbs_bench")
    results = {}
    corpora = prepare_corpora(args)
    for name, (train, test) in corpora.items():
        train_docs, v = read_bags(train)
        test_docs, _ = read_bags(test)
        ntok = int(sum(len(d) for d in train_docs))
        r = {"train_docs": len(train_docs), "test_docs": len(test_docs), "vocabulary": v, "train_tokens": ntok}
        print(f"\n=== {name}: {len(train_docs)} training documents, {ntok} tokens, vocabulary {v}, "
              f"{len(test_docs)} test documents", flush=True)
        if not args.skip_speed:
            speed = []
            for k in (100, 1000):
                for threads in (1, 2):
                    e = run_engine(engine, train, k, args.speed_iters, threads, args.seed)
                    row = {"K": k, "threads": threads, "s_per_iter": e["s_per_iter"],
                           "tokens_per_s": e["tokens_per_s"],
                           "tokens_per_s_per_thread": e["tokens_per_s_per_thread"],
                           "tokens_per_cpu_s": e["tokens_per_cpu_s"],
                           "setup_s": e["setup_s"], "peak_rss_MiB": e["peak_rss_MiB"],
                           "rss_before_MiB": e["rss_before_MiB"]}
                    speed.append(row)
                    print(f"speed K={k} threads={threads}: {row['s_per_iter']:.3f} s/iteration, "
                          f"{row['tokens_per_s']:.0f} tokens/s, {row['tokens_per_s_per_thread']:.0f} tokens/s/thread "
                          f"(wall), {row['tokens_per_cpu_s']:.0f} tokens per CPU-second, "
                          f"set-up {row['setup_s']:.2f} s, peak RSS {row['peak_rss_MiB']:.0f} MiB "
                          f"(bags alone {row['rss_before_MiB']:.0f} MiB)", flush=True)
            r["speed"] = speed
        if not args.skip_quality:
            k = args.K
            scorer = Scorer(train_docs, test_docs, v)
            refs = {}
            for kind, n in (("gensim", args.gensim_passes), ("sklearn", args.sklearn_iter)):
                out = os.path.join(args.work, name, f"phi_{kind}.npy")
                m = run_reference(kind, train, k, n, args.seed, out)
                phi = np.load(out)
                m["umass"] = scorer.umass(phi)
                m["perplexity"] = scorer.perplexity(phi)
                refs[kind] = m
                print(f"{kind}: {m['seconds']:.1f} s wall, {m['cpu_seconds']:.1f} s CPU, peak RSS "
                      f"{m['peak_rss_mib']:.0f} MiB (largest worker {m['peak_rss_child_mib']:.0f} MiB), "
                      f"UMass {m['umass']:.3f}, perplexity {m['perplexity']:.1f}", flush=True)
            snapdir = os.path.join(args.work, name, "snap")
            os.makedirs(snapdir, exist_ok=True)
            e = run_engine(engine, train, k, args.iters, 2, args.seed, args.savestep, os.path.join(snapdir, "phi"))
            curve = []
            for it, secs, cpu, path in e["snapshots"]:
                phi = read_phi(path, k, v)
                point = {"iteration": it, "seconds": secs, "cpu_seconds": cpu, "umass": scorer.umass(phi),
                         "perplexity": scorer.perplexity(phi)}
                curve.append(point)
                os.remove(path)
                print(f"engine iteration {it}: {secs:.2f} s wall, {cpu:.2f} s CPU, UMass {point['umass']:.3f}, "
                      f"perplexity {point['perplexity']:.1f}", flush=True)
            r["engine_run"] = {"peak_rss_MiB": e["peak_rss_MiB"], "s_per_iter": e["s_per_iter"],
                               "tokens_per_s": e["tokens_per_s"], "curve": curve}
            r["references"] = refs
            for kind, m in refs.items():
                reach = next((p for p in curve if p["umass"] >= m["umass"] and p["perplexity"] <= m["perplexity"]),
                             None)
                if reach:
                    ratio = m["seconds"] / reach["seconds"]
                    cpu_ratio = m["cpu_seconds"] / reach["cpu_seconds"]
                    m["engine_reach"] = {"iteration": reach["iteration"], "seconds": reach["seconds"],
                                         "cpu_seconds": reach["cpu_seconds"], "ratio": ratio,
                                         "cpu_ratio": cpu_ratio}
                    print(f"engine reaches {kind}'s UMass and perplexity at iteration {reach['iteration']}: "
                          f"wall {kind} {m['seconds']:.1f} s / engine {reach['seconds']:.2f} s = {ratio:.1f}x; "
                          f"CPU {m['cpu_seconds']:.1f} s / {reach['cpu_seconds']:.2f} s = {cpu_ratio:.1f}x",
                          flush=True)
                else:
                    m["engine_reach"] = None
                    print(f"engine does not reach {kind}'s UMass and perplexity within {args.iters} iterations",
                          flush=True)
        results[name] = r
        with open(os.path.join(args.work, "results.json"), "w") as f:
            json.dump(results, f, indent=1)
    print(f"\nresults: {os.path.join(args.work, 'results.json')}")


if __name__ == "__main__":
    main()
