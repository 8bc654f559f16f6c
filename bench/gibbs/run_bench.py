#!/usr/bin/python3
"""Gibbs LDA engine benchmark: scaling, memory, and time to the peers' quality.

Must run under Debian's /usr/bin/python3 (python3-gensim, python3-sklearn). Every
part writes its figures to WORK/<part>.json and prints them; `summary` prints the
tables of all parts found in WORK.

    run_bench.py speed   --bin BUILD/bin --work WORK --corpus NAME=TRAIN.bags ... [--threads 1,2,4,6]
                         [--cores 8-13] [--sweeps 100] [--runs 3] [--K 100]
        Wall and CPU time of `--sweeps` sweeps (engine defaults, no matrices sent
        before the end) on each thread count, every run pinned to the first
        `threads` cores of --cores; runs of all thread counts alternate, medians
        of --runs. Tokens per second per thread, peak memory of the process, the
        engine's own arrays per token and the speed-up over one thread.
    run_bench.py memory  --bin BUILD/bin --work WORK --tokens 100000000 [--sweeps 3]
        A generated corpus of that many tokens (gibbs_bench gen: documents of 200
        tokens, V = 20,000, 100 topics): peak memory of the process, the part the
        caller's bags take (measured before the call) and the engine's bytes per
        token.
    run_bench.py peers   --work WORK --train TRAIN.bags --test TEST.bags --cores 0-1 [--runs 1]
        The peers, each in a process of its own pinned to the cores, K = 100, their
        own defaults: gensim LdaModel (1 pass), LdaMulticore (workers = cores, 1 and
        5 passes), scikit-learn LatentDirichletAllocation online (n_jobs = 1, see
        train_peer) and batch (n_jobs = cores), max_iter 10. --only KIND,... runs
        some of them (gensim, multicore, sklearn-online, sklearn-batch) and keeps
        the others' figures; --add --seed S adds runs with seeds S, S+1, ... to
        those measured before. Wall and CPU time of the training call, peak memory,
        and the held-out perplexity of the trained Phi (below).
    run_bench.py quality --bin BUILD/bin --work WORK --train TRAIN.bags --test TEST.bags --cores 0-1
                         --peers WORK/peers_0-1.json [--max-sweeps 300] [--runs 3]
        The engine with the defaults of `vardex-cli lda` (gibbs_bench --defaults) on
        as many threads as cores: one run per seed scores Phi after every sweep and
        finds the first sweep that reaches each peer's (median) perplexity; then a
        fresh run of exactly that many sweeps is timed (set-up, warm start, sweeps
        and the final matrices, without the receiver's handler) and its Phi scored
        again. Ratio = peer time / engine time.

Held-out evaluator, the same for every system and outside every timed part:
document completion. Theta of each test document is folded in by 30 EM steps
on its even positions with Phi fixed (prior 0.1), and the perplexity of its odd
positions is exp(-sum log p / count).
"""
import argparse
import glob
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


def median(values):
    return statistics.median(values) if values else float("nan")


def cores_of(spec):
    out = []
    for part in spec.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def pinned(cores, n=None):
    use = cores if n is None else cores[:n]
    return ["taskset", "-c", ",".join(map(str, use))]


def save(work, name, data):
    with open(os.path.join(work, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)


# ---------------------------------------------------------------- the evaluator

class Scorer:
    def __init__(self, test_docs, v, fold_alpha=0.1, fold_iters=30):
        obs = [d[0::2] for d in test_docs]
        held = [d[1::2] for d in test_docs]
        self.xo = to_csr(obs, v)
        self.xh = to_csr(held, v)
        self.fold_alpha = fold_alpha
        self.fold_iters = fold_iters
        self.ntest = len(test_docs)

    def perplexity(self, phi):
        phi = np.maximum(phi, 1e-12)
        phi = phi / phi.sum(axis=1, keepdims=True)
        k = phi.shape[0]
        xo, xh = self.xo, self.xh
        phi_t = np.ascontiguousarray(phi.T)
        rows_o = np.repeat(np.arange(self.ntest), np.diff(xo.indptr))
        cols_o = phi_t[xo.indices].astype(np.float32)
        theta = np.full((self.ntest, k), 1.0 / k)
        for _ in range(self.fold_iters):
            dots = np.einsum("ik,ik->i", theta.astype(np.float32)[rows_o], cols_o).astype(np.float64)
            ratio = sp.csr_matrix((xo.data / dots, xo.indices, xo.indptr), shape=xo.shape)
            theta = theta * (ratio @ phi_t) + self.fold_alpha
            theta /= theta.sum(axis=1, keepdims=True)
        rows_h = np.repeat(np.arange(self.ntest), np.diff(xh.indptr))
        dots = np.einsum("ik,ik->i", theta[rows_h], phi_t[xh.indices])
        return float(np.exp(-float(np.sum(xh.data * np.log(dots))) / xh.data.sum()))


def read_phi(path, k, v):
    return np.fromfile(path, dtype=np.float32).reshape(k, v).astype(np.float64)


# ---------------------------------------------------------------- peers (own processes)

def cpu_seconds():
    a = resource.getrusage(resource.RUSAGE_SELF)
    b = resource.getrusage(resource.RUSAGE_CHILDREN)
    return a.ru_utime + a.ru_stime + b.ru_utime + b.ru_stime


PEERS = [  # label, kind, passes or iterations
    ("gensim LdaModel, 1 pass", "gensim", 1),
    ("gensim LdaMulticore, 1 pass", "multicore", 1),
    ("gensim LdaMulticore, 5 passes", "multicore", 5),
    ("scikit-learn online", "sklearn-online", 10),
    ("scikit-learn batch", "sklearn-batch", 10),
]


def train_peer(kind, train, k, n, workers, seed, out):
    docs, v = read_bags(train)
    if kind in ("gensim", "multicore"):
        from gensim.models import LdaModel, LdaMulticore
        corpus = []
        for d in docs:
            ids, counts = np.unique(d, return_counts=True)
            corpus.append(list(zip(ids.tolist(), counts.tolist())))
        id2word = {i: str(i) for i in range(v)}
        t0, c0 = time.perf_counter(), cpu_seconds()
        if kind == "gensim":
            model = LdaModel(corpus=corpus, id2word=id2word, num_topics=k, passes=n, random_state=seed)
        else:
            model = LdaMulticore(corpus=corpus, id2word=id2word, num_topics=k, workers=workers, passes=n,
                                 random_state=seed)
        t, c = time.perf_counter() - t0, cpu_seconds() - c0
        np.save(out, model.get_topics().astype(np.float64))
        return t, c
    from sklearn.decomposition import LatentDirichletAllocation
    from joblib.externals.loky import get_reusable_executor
    x = to_csr(docs, v)
    t0, c0 = time.perf_counter(), cpu_seconds()
    # The online method runs on one process: with n_jobs > 1 joblib copies the K x V topic matrix
    # into a new shared-memory file for every mini-batch (11 GB in /dev/shm within 12 minutes on the
    # real corpus, until the run died).
    online = kind == "sklearn-online"
    model = LatentDirichletAllocation(n_components=k, max_iter=n, n_jobs=1 if online else workers,
                                      random_state=seed, learning_method="online" if online else "batch")
    model.fit(x)
    t = time.perf_counter() - t0
    get_reusable_executor().shutdown(wait=True)  # so that the workers' CPU is counted
    c = cpu_seconds() - c0
    np.save(out, model.components_ / model.components_.sum(axis=1, keepdims=True))
    return t, c


def peer_main(argv):
    kind, train, k, n, workers, seed, out = argv[0], argv[1], int(argv[2]), int(argv[3]), int(argv[4]), int(
        argv[5]), argv[6]
    t, c = train_peer(kind, train, k, n, workers, seed, out)
    rss = max(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
    print(json.dumps({"seconds": t, "cpu_seconds": c, "peak_rss_mib": rss / 1024.0}))


def peers(a):
    cores = cores_of(a.cores)
    test_docs, v = read_bags(a.test)
    scorer = Scorer(test_docs, v)
    name = f"peers_{a.cores}"
    result = {"cores": a.cores, "train": a.train, "K": a.K, "load_start": os.getloadavg(), "peers": {}}
    path = os.path.join(a.work, name + ".json")
    if os.path.exists(path):  # --only adds to the peers measured before
        with open(path) as f:
            result["peers"] = json.load(f)["peers"]
    for label, kind, n in PEERS:
        if a.only and kind not in a.only.split(","):
            continue
        runs = []
        for i in range(a.runs):
            out = os.path.join(a.work, f"phi_{kind}_{n}_{a.cores}_{i}.npy")
            env = dict(os.environ, OMP_NUM_THREADS=str(len(cores)), OPENBLAS_NUM_THREADS=str(len(cores)),
                       MKL_NUM_THREADS=str(len(cores)))
            r = subprocess.run(pinned(cores) + [sys.executable, os.path.abspath(__file__), "--peer", kind, a.train,
                                                str(a.K), str(n), str(len(cores)), str(a.seed + i), out],
                               capture_output=True, text=True, env=env)
            if r.returncode != 0:
                sys.exit(f"{label} failed:\n{r.stderr}")
            m = json.loads(r.stdout.strip().splitlines()[-1])
            m["perplexity"] = scorer.perplexity(np.load(out))
            m["load1"] = os.getloadavg()[0]
            os.remove(out)
            runs.append(m)
            print(f"  {label} on {a.cores}, run {i + 1}: {m['seconds']:.1f} s wall, {m['cpu_seconds']:.1f} s CPU, "
                  f"peak {m['peak_rss_mib']:.0f} MiB, held-out perplexity {m['perplexity']:.1f}", flush=True)
        if a.add and label in result["peers"]:  # --add: more runs (other seeds) beside the earlier ones
            runs = result["peers"][label]["runs"] + runs
        med = {key: median([x[key] for x in runs]) for key in ("seconds", "cpu_seconds", "perplexity", "peak_rss_mib")}
        result["peers"][label] = {"runs": runs, "median": med}
        save(a.work, name, result)
    result["load_end"] = os.getloadavg()
    save(a.work, name, result)


# ---------------------------------------------------------------- the engine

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


def engine_cmd(binary, bags, k, iters, threads, seed, savestep=0, extra=()):
    return [binary, "run", bags, "-K", str(k), "--iters", str(iters), "--threads", str(threads), "--seed", str(seed),
            "--savestep", str(savestep), "--defaults"] + list(extra)


def run_engine(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"engine failed: {r.stderr}")
    return parse_engine_output(r.stdout)


def speed(a):
    binary = os.path.join(a.bin, "gibbs_bench")
    cores = cores_of(a.cores)
    threads = [int(t) for t in a.threads.split(",")]
    result = {"cores": a.cores, "sweeps": a.sweeps, "runs": a.runs, "load_start": os.getloadavg(), "corpora": {}}
    for spec in a.corpus:
        name, _, bags = spec.partition("=")
        found = {t: [] for t in threads}
        for _ in range(a.runs):
            for t in threads:
                load = os.getloadavg()[0]
                e = run_engine(pinned(cores, t) + engine_cmd(binary, bags, a.K, a.sweeps, t, a.seed))
                e["load1"] = load
                found[t].append(e)
                print(f"  {name} T={t}: {e['sampling_s']:.2f} s sweeps, {e['sampling_cpu_s']:.2f} s CPU, "
                      f"{e['tokens_per_s_per_thread'] / 1e6:.2f} M tokens/s/thread, peak {e['peak_rss_MiB']:.0f} MiB "
                      f"(load {load:.1f})", flush=True)
        rows = []
        for t in threads:
            runs = found[t]
            row = {"threads": t, "wall_s": median([e["sampling_s"] for e in runs]),
                   "cpu_s": median([e["sampling_cpu_s"] for e in runs]),
                   "call_wall_s": median([e["call_wall_s"] for e in runs]),
                   "tokens_per_s_per_thread": median([e["tokens_per_s_per_thread"] for e in runs]),
                   "peak_rss_mib": max(e["peak_rss_MiB"] for e in runs),
                   "bags_mib": median([e["rss_before_MiB"] for e in runs]),
                   "state_bytes_per_token": median([e["state_bytes_per_token"] for e in runs]),
                   "tokens": runs[0]["tokens"], "blocks": runs[0]["blocks"],
                   "each_wall_s": [e["sampling_s"] for e in runs], "loads": [e["load1"] for e in runs]}
            rows.append(row)
        base = rows[0]["wall_s"]
        for row in rows:
            row["speedup"] = base / row["wall_s"]
        result["corpora"][name] = rows
        save(a.work, "speed", result)
    result["load_end"] = os.getloadavg()
    save(a.work, "speed", result)


def memory(a):
    binary = os.path.join(a.bin, "gibbs_bench")
    bags = os.path.join(a.work, f"gen_{a.tokens}.bags")
    if not os.path.exists(bags):
        subprocess.run([binary, "gen", bags, "--docs", str(a.tokens // 200), "--vocab", "20000", "--topics", "100",
                        "--doclen", "200", "--seed", "1"], check=True)
    e = run_engine(engine_cmd(binary, bags, a.K, a.sweeps, a.threads, a.seed))
    peak, before = e["peak_rss_MiB"], e["rss_before_MiB"]
    res = {"tokens": e["tokens"], "peak_rss_mib": peak, "bags_mib": before,
           "engine_peak_bytes_per_token": (peak - before) * 1048576 / e["tokens"],
           "state_bytes_per_token": e["state_bytes_per_token"], "threads": a.threads, "sweeps": a.sweeps}
    print(f"  {e['tokens']:.0f} tokens: process peak {peak:.0f} MiB, the caller's bags {before:.0f} MiB, engine "
          f"{res['engine_peak_bytes_per_token']:.2f} bytes per token at its peak, arrays while sampling "
          f"{res['state_bytes_per_token']:.2f} bytes per token", flush=True)
    save(a.work, "memory", res)


def engine_curve(binary, train, k, v, max_sweeps, cores, seed, scorer, targets, snapdir):
    prefix = os.path.join(snapdir, f"curve{seed}")
    cmd = pinned(cores) + engine_cmd(binary, train, k, max_sweeps, len(cores), seed, savestep=1) + ["--snapshots",
                                                                                                     prefix]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
    curve, reach = [], {}
    for line in proc.stdout:
        parts = line.split()
        if not parts or parts[0] != "snapshot":
            continue
        sweep, path = int(parts[1]), parts[4]
        p = scorer.perplexity(read_phi(path, k, v))
        os.remove(path)
        curve.append((sweep, p))
        for name, target in targets.items():
            if name not in reach and p <= target:
                reach[name] = sweep
        if len(reach) == len(targets):
            proc.terminate()
            break
    proc.stdout.close()
    proc.wait()
    for f in glob.glob(prefix + ".*"):
        os.remove(f)
    return curve, reach


def quality(a):
    binary = os.path.join(a.bin, "gibbs_bench")
    cores = cores_of(a.cores)
    with open(a.peers) as f:
        peer = json.load(f)["peers"]
    targets = {label: p["median"]["perplexity"] for label, p in peer.items()}
    _, v = read_bags(a.train)
    test_docs, _ = read_bags(a.test)
    scorer = Scorer(test_docs, v)
    snapdir = os.path.join(a.work, f"snap_{a.cores}")
    os.makedirs(snapdir, exist_ok=True)
    result = {"cores": a.cores, "threads": len(cores), "load_start": os.getloadavg(), "curves": [], "rows": []}
    reaches = []
    for i in range(a.runs):
        curve, reach = engine_curve(binary, a.train, a.K, v, a.max_sweeps, cores, a.seed + i, scorer, targets, snapdir)
        result["curves"].append(curve)
        reaches.append(reach)
        print(f"  engine curve, seed {a.seed + i}: " + ", ".join(f"{s}:{p:.0f}" for s, p in curve[::5]), flush=True)
    timed = {}
    for label, p in peer.items():
        runs = []
        for i in range(a.runs):
            sweeps = reaches[i].get(label)
            if sweeps is None:
                continue
            key = (a.seed + i, sweeps)
            if key not in timed:
                phi_path = os.path.join(snapdir, f"final{a.seed + i}_{sweeps}.phi")
                e = run_engine(pinned(cores) + engine_cmd(binary, a.train, a.K, sweeps, len(cores), a.seed + i) +
                               ["--phi-out", phi_path])
                timed[key] = {"sweeps": sweeps, "seconds": e["call_wall_s"], "cpu_seconds": e["call_cpu_s"],
                              "peak_rss_mib": e["peak_rss_MiB"],
                              "perplexity": scorer.perplexity(read_phi(phi_path, a.K, v))}
                os.remove(phi_path)
            runs.append(timed[key])
        ref = p["median"]
        row = {"peer": label, "peer_seconds": ref["seconds"], "peer_cpu_seconds": ref["cpu_seconds"],
               "peer_perplexity": ref["perplexity"], "peer_peak_rss_mib": ref["peak_rss_mib"]}
        if len(runs) < a.runs:
            best = min(pp for c in result["curves"] for _, pp in c)
            row.update({"reached": False, "engine_best_perplexity": best})
            print(f"  {label}: perplexity {ref['perplexity']:.1f} not reached in {a.max_sweeps} sweeps "
                  f"(best {best:.1f})", flush=True)
        else:
            e = {key: median([x[key] for x in runs]) for key in ("sweeps", "seconds", "cpu_seconds", "perplexity")}
            row.update({"reached": True, "engine": e, "ratio_wall": ref["seconds"] / e["seconds"],
                        "ratio_cpu": ref["cpu_seconds"] / e["cpu_seconds"], "sweeps_each": [x["sweeps"] for x in runs]})
            print(f"  {label}: peer {ref['seconds']:.1f} s, perplexity {ref['perplexity']:.1f}; engine "
                  f"{row['sweeps_each']} sweeps, {e['seconds']:.2f} s, perplexity {e['perplexity']:.1f}: "
                  f"{row['ratio_wall']:.1f}x wall, {row['ratio_cpu']:.1f}x CPU", flush=True)
        result["rows"].append(row)
        save(a.work, f"quality_{a.cores}", result)
    result["load_end"] = os.getloadavg()
    save(a.work, f"quality_{a.cores}", result)


# ---------------------------------------------------------------- tables

def summary(a):
    for path in sorted(glob.glob(os.path.join(a.work, "*.json"))):
        with open(path) as f:
            r = json.load(f)
        name = os.path.basename(path)[:-5]
        print(f"\n## {name}")
        if name == "speed":
            for corpus, rows in r["corpora"].items():
                print(f"\n{corpus}: {rows[0]['tokens']:.0f} tokens, P = {rows[0]['blocks']:.0f}, {r['sweeps']} sweeps, "
                      f"median of {r['runs']}")
                print("| threads | wall (s) | CPU (s) | speed-up | M tokens/s per thread | peak (MiB) | engine B/token |")
                print("|---|---|---|---|---|---|---|")
                for row in rows:
                    print(f"| {row['threads']} | {row['wall_s']:.2f} | {row['cpu_s']:.2f} | {row['speedup']:.2f}x | "
                          f"{row['tokens_per_s_per_thread'] / 1e6:.2f} | {row['peak_rss_mib']:.0f} | "
                          f"{row['state_bytes_per_token']:.2f} |")
        elif name == "memory":
            print(json.dumps(r))
        elif name.startswith("peers_"):
            print("| peer | wall (s) | CPU (s) | peak (MiB) | held-out perplexity |")
            print("|---|---|---|---|---|")
            for label, p in r["peers"].items():
                m = p["median"]
                print(f"| {label} | {m['seconds']:.1f} | {m['cpu_seconds']:.1f} | {m['peak_rss_mib']:.0f} | "
                      f"{m['perplexity']:.1f} |")
        elif name.startswith("quality_"):
            print(f"threads {r['threads']} (cores {r['cores']})")
            print("| peer | peer wall / CPU (s) | peer perplexity | engine sweeps | engine wall / CPU (s) | "
                  "engine perplexity | ratio wall / CPU |")
            print("|---|---|---|---|---|---|---|")
            for row in r["rows"]:
                if not row["reached"]:
                    print(f"| {row['peer']} | {row['peer_seconds']:.1f} / {row['peer_cpu_seconds']:.1f} | "
                          f"{row['peer_perplexity']:.1f} | not reached (best {row['engine_best_perplexity']:.1f}) | | | |")
                    continue
                e = row["engine"]
                print(f"| {row['peer']} | {row['peer_seconds']:.1f} / {row['peer_cpu_seconds']:.1f} | "
                      f"{row['peer_perplexity']:.1f} | {row['sweeps_each']} | {e['seconds']:.2f} / "
                      f"{e['cpu_seconds']:.2f} | {e['perplexity']:.1f} | {row['ratio_wall']:.1f}x / "
                      f"{row['ratio_cpu']:.1f}x |")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--peer":
        peer_main(sys.argv[2:])
        return
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="part", required=True)
    for part in ("speed", "memory", "peers", "quality", "summary"):
        p = sub.add_parser(part)
        p.add_argument("--work", required=True)
        p.add_argument("--bin", default="")
        p.add_argument("--K", type=int, default=100)
        p.add_argument("--seed", type=int, default=1)
        p.add_argument("--runs", type=int, default=3)
        p.add_argument("--cores", default="8-13")
        p.add_argument("--threads", default="1,2,4,6")
        p.add_argument("--sweeps", type=int, default=100)
        p.add_argument("--corpus", action="append", default=[])
        p.add_argument("--tokens", type=int, default=100_000_000)
        p.add_argument("--train", default="")
        p.add_argument("--test", default="")
        p.add_argument("--peers", default="")
        p.add_argument("--only", default="")
        p.add_argument("--add", action="store_true")
        p.add_argument("--max-sweeps", type=int, default=300)
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    if a.part == "memory" and a.threads == "1,2,4,6":
        a.threads = 4
    {"speed": speed, "memory": memory, "peers": peers, "quality": quality, "summary": summary}[a.part](a)


if __name__ == "__main__":
    main()
