#!/usr/bin/python3
"""Gibbs LDA engine benchmark against gensim and scikit-learn, in one run.

    run_bench.py --bin BUILD/bin --work DIR [--corpora synthetic,manpages] [--K 100] [--runs 3]
                 [--synthetic-docs 25000] [--manpages-tokens 6000000]
                 [--gensim-passes 1,5] [--sklearn-iter 10] [--max-sweeps 120] [--seed 1]
                 [--skip-speed] [--skip-quality] [--skip-scaling]

For each corpus (a generated one with 100 known topics, and one built from the
machine's English manual pages by make_manpages_bags.py):

  1. References. gensim's LdaMulticore (workers=2) with each number of passes of
     --gensim-passes, once with its own defaults (alpha = eta = 1/K) and once
     with the engine's alpha and beta, and scikit-learn's batch
     LatentDirichletAllocation (n_jobs=2, its defaults), each trained --runs
     times (seeds seed, seed+1, ...) in a process of its own: wall time, CPU
     time (the workers' included) and peak memory of the training call.
  2. Scores, outside every timed part and the same for every model: held-out
     perplexity by document completion on the test bags (theta folded in on the
     even positions with Phi fixed, perplexity of the odd positions), which
     decides; beside it UMass and NPMI coherence of each topic's top 10 words
     (document co-occurrence in the training bags, mean over topics).
  3. Engine quality curve: for each run (seed), one engine run that sends Phi
     after every sweep; each Phi is scored, which gives the first sweep whose
     perplexity reaches each reference's median perplexity. (UMass on the
     training bags is not monotone in the sweeps and the engine passes every
     reference's UMass after its first sweep, so it is reported, not chased.)
  4. Time to a quality: for each run and reference, a fresh engine run of
     exactly the sweeps found in 3, with nothing sent before the end; its time
     is the engine call (set-up, sweeps and the final matrices) without the
     receiver's handler, which writes Phi to disk for scoring. The final Phi is
     scored again, so every figure belongs to a model that reaches the target.
  5. Ratios of the medians, wall and CPU: reference / engine, against the goals
     (a tenth of gensim's time, a thirtieth of scikit-learn's).
  6. Speed: tokens per second per thread at K = 100 and K = 1000 on one and two
     threads (wall and per CPU-second) with peak memory; the scaling figure
     (two threads against one at K = 100) with the load average of the machine.
Every figure is printed and written to DIR/results.json.
Must run under Debian's /usr/bin/python3 (the gensim and scikit-learn packages).
"""
import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import time

import numpy as np
import scipy.sparse as sp

HERE = os.path.dirname(os.path.abspath(__file__))
ENGINE_ALPHA, ENGINE_BETA = 0.1, 0.01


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


def load_average():
    return os.getloadavg()


def median(values):
    return statistics.median(values) if values else float("nan")


# ---------------------------------------------------------------- reference models (own processes)

def cpu_seconds():
    a = resource.getrusage(resource.RUSAGE_SELF)
    b = resource.getrusage(resource.RUSAGE_CHILDREN)
    return a.ru_utime + a.ru_stime + b.ru_utime + b.ru_stime


def train_gensim(train, k, passes, priors, seed, out):
    from gensim.models import LdaMulticore
    docs, v = read_bags(train)
    corpus = []
    for d in docs:
        ids, counts = np.unique(d, return_counts=True)
        corpus.append(list(zip(ids.tolist(), counts.tolist())))
    id2word = {i: str(i) for i in range(v)}
    extra = {} if priors == "default" else {"alpha": ENGINE_ALPHA, "eta": ENGINE_BETA}
    t0, c0 = time.perf_counter(), cpu_seconds()
    model = LdaMulticore(corpus=corpus, id2word=id2word, num_topics=k, workers=2, passes=passes,
                         random_state=seed, **extra)
    t, c = time.perf_counter() - t0, cpu_seconds() - c0  # the worker pool has ended: its CPU is counted
    np.save(out, model.get_topics().astype(np.float64))
    return t, c


def train_sklearn(train, k, max_iter, priors, seed, out):
    from sklearn.decomposition import LatentDirichletAllocation
    docs, v = read_bags(train)
    x = to_csr(docs, v)
    from joblib.externals.loky import get_reusable_executor
    extra = {} if priors == "default" else {"doc_topic_prior": ENGINE_ALPHA, "topic_word_prior": ENGINE_BETA}
    t0, c0 = time.perf_counter(), cpu_seconds()
    model = LatentDirichletAllocation(n_components=k, max_iter=max_iter, n_jobs=2, random_state=seed, **extra)
    model.fit(x)
    t = time.perf_counter() - t0
    get_reusable_executor().shutdown(wait=True)  # so that the workers' CPU is counted
    c = cpu_seconds() - c0
    phi = model.components_ / model.components_.sum(axis=1, keepdims=True)
    np.save(out, phi)
    return t, c


def reference_main(argv):
    kind, train, k, n, priors, seed, out = argv[0], argv[1], int(argv[2]), int(argv[3]), argv[4], int(argv[5]), argv[6]
    t, c = (train_gensim if kind == "gensim" else train_sklearn)(train, k, n, priors, seed, out)
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    rss_children = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
    print(json.dumps({"seconds": t, "cpu_seconds": c, "peak_rss_mib": rss, "peak_rss_child_mib": rss_children}))


def run_reference(kind, train, k, n, priors, seed, out):
    r = subprocess.run([sys.executable, os.path.abspath(__file__), "--reference", kind, train, str(k), str(n),
                        priors, str(seed), out], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"{kind} failed:\n{r.stderr}")
    return json.loads(r.stdout.strip().splitlines()[-1])


# ---------------------------------------------------------------- scores

class Scorer:
    def __init__(self, train_docs, test_docs, v, fold_alpha=0.1, fold_iters=30):
        xb = to_csr(train_docs, v)
        xb.data[:] = 1.0
        self.xbin = xb.tocsc()
        self.ndocs = xb.shape[0]
        self.df = np.asarray(self.xbin.sum(axis=0)).ravel()
        obs = [d[0::2] for d in test_docs]
        held = [d[1::2] for d in test_docs]
        self.xo = to_csr(obs, v)
        self.xh = to_csr(held, v)
        self.fold_alpha = fold_alpha
        self.fold_iters = fold_iters
        self.ntest = len(test_docs)

    def _cooccurrence(self, phi, top):
        for k in range(phi.shape[0]):
            idx = np.argsort(-phi[k])[:top]
            sub = self.xbin[:, idx]
            yield idx, (sub.T @ sub).toarray()

    def coherence(self, phi, top=10):
        """Mean UMass and mean NPMI over the topics (document co-occurrence in the training bags)."""
        umass, npmi = [], []
        n = float(self.ndocs)
        for idx, co in self._cooccurrence(phi, top):
            u = s = 0.0
            pairs = 0
            for m in range(1, top):
                for l in range(m):
                    u += np.log((co[m, l] + 1.0) / max(self.df[idx[l]], 1.0))
                    pj = co[m, l] / n
                    if pj <= 0:
                        s += -1.0
                    else:
                        pm, pl = self.df[idx[m]] / n, self.df[idx[l]] / n
                        s += np.log(pj / (pm * pl)) / -np.log(pj) if pj < 1 else 1.0
                    pairs += 1
            umass.append(u)
            npmi.append(s / pairs)
        return float(np.mean(umass)), float(np.mean(npmi))

    def perplexity(self, phi):
        """Document completion: theta of each test document folded in by EM on its even positions with Phi
        fixed (fold_iters steps, prior fold_alpha), then the perplexity of its odd positions."""
        phi = np.maximum(phi, 1e-12)
        phi = phi / phi.sum(axis=1, keepdims=True)
        k = phi.shape[0]
        xo, xh = self.xo, self.xh
        phi_t = np.ascontiguousarray(phi.T)
        rows_o = np.repeat(np.arange(self.ntest), np.diff(xo.indptr))
        cols_o = phi_t[xo.indices].astype(np.float32)  # fixed during the fold-in: gathered once
        theta = np.full((self.ntest, k), 1.0 / k)
        for _ in range(self.fold_iters):
            dots = np.einsum("ik,ik->i", theta.astype(np.float32)[rows_o], cols_o).astype(np.float64)
            ratio = sp.csr_matrix((xo.data / dots, xo.indices, xo.indptr), shape=xo.shape)
            theta = theta * (ratio @ phi_t) + self.fold_alpha
            theta /= theta.sum(axis=1, keepdims=True)
        rows_h = np.repeat(np.arange(self.ntest), np.diff(xh.indptr))
        dots = np.einsum("ik,ik->i", theta[rows_h], phi_t[xh.indices])
        ll = float(np.sum(xh.data * np.log(dots)))
        return float(np.exp(-ll / xh.data.sum()))

    def all(self, phi):
        u, n = self.coherence(phi)
        return {"perplexity": self.perplexity(phi), "umass": u, "npmi": n}


def read_phi(path, k, v):
    return np.fromfile(path, dtype=np.float32).reshape(k, v).astype(np.float64)


# ---------------------------------------------------------------- engine runs

def engine_cmd(binary, bags, k, iters, threads, seed, savestep=0, alpha=ENGINE_ALPHA, beta=ENGINE_BETA, extra=()):
    return [binary, "run", bags, "-K", str(k), "--iters", str(iters), "--threads", str(threads), "--seed",
            str(seed), "--alpha", str(alpha), "--beta", str(beta), "--savestep", str(savestep)] + list(extra)


def parse_engine_output(out):
    res = {}
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0] == "snapshot":
            continue
        for key, val in zip(parts[0::2], parts[1::2]):
            try:
                res[key] = float(val)
            except ValueError:
                pass
    return res


def run_engine(binary, bags, k, iters, threads, seed, extra=()):
    r = subprocess.run(engine_cmd(binary, bags, k, iters, threads, seed, extra=extra), capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"engine failed: {r.stderr}")
    return parse_engine_output(r.stdout)


def engine_curve(binary, bags, k, v, max_sweeps, threads, seed, scorer, targets, snapdir, extra=()):
    """Scores Phi after every sweep until every target perplexity is reached (or max_sweeps).
    Returns the curve [(sweep, perplexity)] and the first sweep reaching each target."""
    prefix = os.path.join(snapdir, f"curve{seed}")
    cmd = engine_cmd(binary, bags, k, max_sweeps, threads, seed, savestep=1, extra=extra) + ["--snapshots", prefix]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
    curve, reach = [], {}
    for line in proc.stdout:
        parts = line.split()
        if not parts or parts[0] != "snapshot":
            continue
        sweep, path = int(parts[1]), parts[4]
        phi = read_phi(path, k, v)
        os.remove(path)
        p = scorer.perplexity(phi)
        curve.append((sweep, p))
        for name, target in targets.items():
            if name not in reach and p <= target:
                reach[name] = sweep
        if len(reach) == len(targets):
            proc.terminate()  # every target reached: the rest of the run is not needed
            break
    proc.stdout.close()
    proc.wait()
    for f in os.listdir(snapdir):
        if f.startswith(f"curve{seed}."):
            os.remove(os.path.join(snapdir, f))
    return curve, reach


def timed_engine_run(binary, bags, k, v, sweeps, threads, seed, scorer, snapdir, extra=()):
    """A fresh run of exactly `sweeps` sweeps: its time (without the handler that saves Phi) and the scores."""
    phi_path = os.path.join(snapdir, f"final{seed}_{sweeps}.phi")
    cmd = engine_cmd(binary, bags, k, sweeps, threads, seed, extra=extra) + ["--phi-out", phi_path]
    load = load_average()[0]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"engine failed: {r.stderr}")
    e = parse_engine_output(r.stdout)
    phi = read_phi(phi_path, k, v)
    os.remove(phi_path)
    res = {"sweeps": sweeps, "seed": seed, "seconds": e["call_wall_s"], "cpu_seconds": e["call_cpu_s"],
           "peak_rss_mib": e["peak_rss_MiB"], "load1": load}
    res.update(scorer.all(phi))
    return res


# ---------------------------------------------------------------- driver

def prepare_corpora(args):
    corpora = {}
    gen = os.path.join(args.bin, "gibbs_bench")
    for name in args.corpora.split(","):
        d = os.path.join(args.work, name)
        os.makedirs(d, exist_ok=True)
        train, test = os.path.join(d, "train.bags"), os.path.join(d, "test.bags")
        if not (os.path.exists(train) and os.path.exists(test)):
            if name == "synthetic":
                docs = args.synthetic_docs
                subprocess.run([gen, "gen", train, "--docs", str(docs), "--vocab", "20000", "--topics", "100",
                                "--doclen", "200", "--seed", "1"], check=True)
                subprocess.run([gen, "gen", test, "--docs", str(max(docs // 10, 1)), "--vocab", "20000", "--topics",
                                "100", "--doclen", "200", "--seed", "2"], check=True)
            elif name == "manpages":
                subprocess.run([sys.executable, os.path.join(HERE, "make_manpages_bags.py"), d, "--max-tokens",
                                str(args.manpages_tokens)], check=True)
            else:
                sys.exit(f"unknown corpus {name}")
        corpora[name] = (train, test)
    return corpora


def reference_configs(args):
    configs = []
    for passes in [int(p) for p in args.gensim_passes.split(",") if p]:
        for priors in ("default", "engine"):
            configs.append((f"gensim {passes} pass{'es' if passes > 1 else ''}, {priors} priors", "gensim", passes,
                            priors, 10.0))
    configs.append((f"scikit-learn batch, {args.sklearn_iter} iterations, default priors", "sklearn",
                    args.sklearn_iter, "default", 30.0))
    return configs


def quality(args, name, train, test, k, engine, engine_extra, r):
    train_docs, v = read_bags(train)
    test_docs, _ = read_bags(test)
    scorer = Scorer(train_docs, test_docs, v)
    refs = {}
    for label, kind, n, priors, goal in reference_configs(args):
        runs = []
        for i in range(args.runs):
            out = os.path.join(args.work, name, f"phi_{kind}_{n}_{priors}_{i}.npy")
            m = run_reference(kind, train, k, n, priors, args.seed + i, out)
            m.update(scorer.all(np.load(out)))
            os.remove(out)
            runs.append(m)
            print(f"  {label}, run {i + 1}: {m['seconds']:.1f} s wall, {m['cpu_seconds']:.1f} s CPU, peak RSS "
                  f"{max(m['peak_rss_mib'], m['peak_rss_child_mib']):.0f} MiB, perplexity {m['perplexity']:.1f}, "
                  f"UMass {m['umass']:.2f}, NPMI {m['npmi']:.4f}", flush=True)
        med = {key: median([x[key] for x in runs]) for key in ("seconds", "cpu_seconds", "perplexity", "umass", "npmi")}
        med["peak_rss_mib"] = max(max(x["peak_rss_mib"], x["peak_rss_child_mib"]) for x in runs)
        refs[label] = {"kind": kind, "n": n, "priors": priors, "goal": goal, "runs": runs, "median": med}
    targets = {label: ref["median"]["perplexity"] for label, ref in refs.items()}

    snapdir = os.path.join(args.work, name, "snap")
    os.makedirs(snapdir, exist_ok=True)
    curves, reaches = [], []
    for i in range(args.runs):
        curve, reach = engine_curve(engine, train, k, v, args.max_sweeps, 2, args.seed + i, scorer, targets, snapdir,
                                    engine_extra)
        curves.append(curve)
        reaches.append(reach)
        print(f"  engine curve, seed {args.seed + i}: " +
              ", ".join(f"{s}:{p:.0f}" for s, p in curve), flush=True)
    r["engine_curves"] = curves

    timed = {}  # (seed, sweeps) -> result; a run serves every reference reached at the same sweep
    table = []
    for label, ref in refs.items():
        runs = []
        for i in range(args.runs):
            sweeps = reaches[i].get(label)
            if sweeps is None:
                continue
            key = (args.seed + i, sweeps)
            if key not in timed:
                timed[key] = timed_engine_run(engine, train, k, v, sweeps, 2, args.seed + i, scorer, snapdir,
                                              engine_extra)
            runs.append(timed[key])
        ref["engine_runs"] = runs
        med = ref["median"]
        if len(runs) < args.runs:
            print(f"  {label}: the engine did not reach perplexity {med['perplexity']:.1f} within "
                  f"{args.max_sweeps} sweeps in {args.runs - len(runs)} of {args.runs} runs", flush=True)
            table.append({"reference": label, "reached": False})
            continue
        e = {key: median([x[key] for x in runs]) for key in ("sweeps", "seconds", "cpu_seconds", "perplexity", "umass",
                                                              "npmi")}
        e["peak_rss_mib"] = max(x["peak_rss_mib"] for x in runs)
        ratio, cpu_ratio = med["seconds"] / e["seconds"], med["cpu_seconds"] / e["cpu_seconds"]
        row = {"reference": label, "reached": True, "ref": med, "engine": e, "ratio_wall": ratio,
               "ratio_cpu": cpu_ratio, "goal": ref["goal"], "goal_met": ratio >= ref["goal"],
               "engine_sweeps_each_run": [x["sweeps"] for x in runs],
               "engine_seconds_each_run": [x["seconds"] for x in runs]}
        table.append(row)
        print(f"  {label}: reference {med['seconds']:.1f} s wall / {med['cpu_seconds']:.1f} s CPU, perplexity "
              f"{med['perplexity']:.1f}, UMass {med['umass']:.2f}, NPMI {med['npmi']:.4f}\n"
              f"    engine: sweeps {row['engine_sweeps_each_run']} (median {e['sweeps']:g}), "
              f"{e['seconds']:.2f} s wall / {e['cpu_seconds']:.2f} s CPU, perplexity {e['perplexity']:.1f}, "
              f"UMass {e['umass']:.2f}, NPMI {e['npmi']:.4f}, peak RSS {e['peak_rss_mib']:.0f} MiB\n"
              f"    ratio wall {ratio:.1f}x, CPU {cpu_ratio:.1f}x (goal {ref['goal']:g}x: "
              f"{'met' if row['goal_met'] else 'NOT met'})", flush=True)
    r["references"] = refs
    r["table"] = table


def speed(args, name, train, engine, engine_extra, r):
    rows = []
    for k in (100, 1000):
        for threads in (1, 2):
            found = []
            for _ in range(args.speed_runs):
                load = load_average()[0]
                e = run_engine(engine, train, k, args.speed_iters, threads, args.seed, engine_extra)
                e["load1"] = load
                found.append(e)
            pick = sorted(found, key=lambda e: e["tokens_per_s"])[len(found) // 2]  # the median run
            row = {"K": k, "threads": threads, "s_per_iter": pick["s_per_iter"], "tokens_per_s": pick["tokens_per_s"],
                   "tokens_per_s_per_thread": pick["tokens_per_s_per_thread"],
                   "tokens_per_cpu_s": pick["tokens_per_cpu_s"], "setup_s": pick["setup_s"],
                   "peak_rss_MiB": max(e["peak_rss_MiB"] for e in found), "load1": pick["load1"]}
            rows.append(row)
            print(f"  K={k} threads={threads}: {row['s_per_iter']:.3f} s/sweep, {row['tokens_per_s'] / 1e6:.2f} M "
                  f"tokens/s, {row['tokens_per_s_per_thread'] / 1e6:.2f} M tokens/s/thread (wall), "
                  f"{row['tokens_per_cpu_s'] / 1e6:.2f} M tokens per CPU-second, set-up {row['setup_s']:.2f} s, "
                  f"peak RSS {row['peak_rss_MiB']:.0f} MiB (load {row['load1']:.1f})", flush=True)
    r["speed"] = rows


def scaling(args, train, engine, engine_extra):
    """Two threads against one at K = 100, alternating so that both see the same load."""
    one, two, loads = [], [], []
    for _ in range(args.speed_runs):
        loads.append(load_average())
        one.append(run_engine(engine, train, 100, args.speed_iters, 1, args.seed, engine_extra)["tokens_per_s"])
        two.append(run_engine(engine, train, 100, args.speed_iters, 2, args.seed, engine_extra)["tokens_per_s"])
    loads.append(load_average())
    res = {"one_thread_tokens_per_s": median(one), "two_threads_tokens_per_s": median(two),
           "ratio": median(two) / median(one), "load_averages": loads, "cpus": os.cpu_count()}
    print(f"  K=100, generated corpus: 1 thread {res['one_thread_tokens_per_s'] / 1e6:.2f} M tokens/s, 2 threads "
          f"{res['two_threads_tokens_per_s'] / 1e6:.2f} M tokens/s: {res['ratio']:.2f}x (goal 1.7x; medians of "
          f"{args.speed_runs}); load average (1, 5, 15 min) before and after: "
          f"{' / '.join('%.2f %.2f %.2f' % l for l in (loads[0], loads[-1]))} on {res['cpus']} CPUs", flush=True)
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
    ap.add_argument("--synthetic-docs", type=int, default=25000,
                    help="training documents of the generated corpus (200 tokens each; a tenth as many test documents)")
    ap.add_argument("--manpages-tokens", type=int, default=6_000_000,
                    help="at most this many tokens of manual pages (make_manpages_bags.py --max-tokens)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--gensim-passes", default="1,5")
    ap.add_argument("--sklearn-iter", type=int, default=10)
    ap.add_argument("--max-sweeps", type=int, default=150)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--speed-iters", type=int, default=10)
    ap.add_argument("--speed-runs", type=int, default=3)
    ap.add_argument("--engine-option", action="append", default=[],
                    help="NAME=VALUE passed to the engine (gibbs_bench --option)")
    ap.add_argument("--skip-speed", action="store_true")
    ap.add_argument("--skip-quality", action="store_true")
    ap.add_argument("--skip-scaling", action="store_true")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    engine = os.path.join(args.bin, "gibbs_bench")
    engine_extra = [a for o in args.engine_option for a in ("--option", o)]
    results = {"started": time.strftime("%Y-%m-%d %H:%M:%S"), "cpus": os.cpu_count(), "load_start": load_average(),
               "args": vars(args)}
    out = os.path.join(args.work, "results.json")

    def save():
        with open(out, "w") as f:
            json.dump(results, f, indent=1)

    corpora = prepare_corpora(args)
    if not args.skip_scaling and "synthetic" in corpora:
        print("\n=== scaling", flush=True)
        results["scaling"] = scaling(args, corpora["synthetic"][0], engine, engine_extra)
        save()
    for name, (train, test) in corpora.items():
        with open(train) as f:
            m, v = map(int, f.readline().split())
            ntok = sum(len(line.split()) for line in f)
        r = {"train_docs": m, "vocabulary": v, "train_tokens": ntok}
        results[name] = r
        print(f"\n=== {name}: {m} training documents, {ntok} tokens, vocabulary {v} (load average "
              f"{load_average()[0]:.1f})", flush=True)
        if not args.skip_speed:
            speed(args, name, train, engine, engine_extra, r)
            save()
        if not args.skip_quality:
            quality(args, name, train, test, args.K, engine, engine_extra, r)
            save()
    results["load_end"] = load_average()
    save()
    print_summary(results, corpora)
    print(f"\nresults: {out}")


def print_summary(results, corpora):
    print("\n=== summary (medians; ratio = reference time / engine time)")
    for name in corpora:
        r = results.get(name, {})
        for row in r.get("table", []):
            if not row["reached"]:
                print(f"{name:10s} {row['reference']}: not reached")
                continue
            ref, e = row["ref"], row["engine"]
            print(f"{name:10s} {row['reference']:52s} ppl {ref['perplexity']:7.1f} {ref['seconds']:7.1f} s "
                  f"{ref['cpu_seconds']:7.1f} CPU-s | engine {e['sweeps']:4g} sweeps {e['seconds']:6.2f} s "
                  f"{e['cpu_seconds']:6.2f} CPU-s ppl {e['perplexity']:7.1f} | {row['ratio_wall']:5.1f}x wall "
                  f"{row['ratio_cpu']:5.1f}x CPU (goal {row['goal']:g}x {'met' if row['goal_met'] else 'NOT met'})")
        for s in r.get("speed", []):
            print(f"{name:10s} K={s['K']:<5d} threads={s['threads']}: {s['tokens_per_s_per_thread'] / 1e6:.2f} M "
                  f"tokens/s/thread, {s['tokens_per_cpu_s'] / 1e6:.2f} M per CPU-s, peak RSS {s['peak_rss_MiB']:.0f} MiB")
    if "scaling" in results:
        s = results["scaling"]
        print(f"scaling: 2 threads / 1 thread = {s['ratio']:.2f}x, load averages {s['load_averages']}")


if __name__ == "__main__":
    main()
