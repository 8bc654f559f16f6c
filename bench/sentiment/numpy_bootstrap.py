# The bootstrap of bench_sentiment with numpy: for every topic, the weighted
# mean polarity of its documents and the 2.5 % and 97.5 % quantiles of the
# means of B resamples (documents drawn with replacement), then the masses of
# every topic per month and region. Input: the binary file the benchmark
# wrote (int32 K, N, B; then per topic N weights as float64; N polarities;
# N month indices as int32; N region indices as int32). Prints key=value.
import sys, time
import numpy as np

path = sys.argv[1]
with open(path, 'rb') as f:
    k, n, b = np.frombuffer(f.read(12), dtype=np.int32)
    pol = np.frombuffer(f.read(8 * n), dtype=np.float64)
    month = np.frombuffer(f.read(4 * n), dtype=np.int32)
    region = np.frombuffer(f.read(4 * n), dtype=np.int32)
    weights = np.frombuffer(f.read(8 * n * k), dtype=np.float64).reshape(k, n)

rng = np.random.default_rng(36)
t0 = time.perf_counter()
lows, highs = [], []
chunk = 50
for t in range(k):
    w = weights[t]
    means = []
    for start in range(0, b, chunk):
        m = min(chunk, b - start)
        idx = rng.integers(0, n, size=(m, n))
        sw = w[idx].sum(axis=1)
        sp = (w[idx] * pol[idx]).sum(axis=1)
        means.append(sp / sw)
    means = np.concatenate(means)
    lows.append(np.quantile(means, 0.025))
    highs.append(np.quantile(means, 0.975))
t1 = time.perf_counter()
cells = month.max() + 1
cell = month * (region.max() + 1) + region
table = np.zeros((k, cells * (region.max() + 1)))
for t in range(k):
    np.add.at(table[t], cell, weights[t])
t2 = time.perf_counter()
print(f"bootstrap_s={t1 - t0:.3f}")
print(f"table_s={t2 - t1:.3f}")
print(f"first_low={lows[0]:.4f}")
print(f"first_high={highs[0]:.4f}")
