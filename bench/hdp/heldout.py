"""Held-out perplexity of a topic model, the same measure for both sides of
the HDP benchmark: document completion. Each held-out document's tokens are
split alternately; the topic mixture is folded in on the first half (EM with
the topics fixed and a small symmetric prior) and the second half is scored:
perplexity = exp(-sum log sum_k theta_k phi_kw / tokens scored).

  heldout.py HELDOUT.ldac V PHI_FILE...   prints "file perplexity" per topics file

A topics file holds one topic per line: V numbers (counts or weights; each
line is normalised, with eta added first when the file's first line is
"eta: X").
"""
import sys

import numpy as np

FOLD_IN_ITERATIONS = 30
PRIOR = 0.1


def read_ldac(path):
    docs = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            words = []
            for pair in parts[1:]:
                w, c = pair.split(":")
                words.extend([int(w)] * int(c))
            docs.append(np.array(words, dtype=np.int64))
    return docs


def split_docs(docs):
    observed, scored = [], []
    for d in docs:
        observed.append(d[0::2])
        scored.append(d[1::2])
    return observed, scored


def perplexity(phi, docs):
    """phi: K x V, rows sum to 1 (columns beyond V score as 0)."""
    observed, scored = split_docs(docs)
    K, V = phi.shape
    floor = 1e-300
    total_log, total_n = 0.0, 0
    for obs, sc in zip(observed, scored):
        obs = obs[obs < V]
        theta = np.full(K, 1.0 / K)
        if len(obs):
            p = phi[:, obs]  # K x n
            for _ in range(FOLD_IN_ITERATIONS):
                r = p * theta[:, None]
                r /= np.maximum(r.sum(axis=0), floor)
                theta = r.sum(axis=1) + PRIOR
                theta /= theta.sum()
        probs = np.zeros(len(sc))
        inside = sc < V
        probs[inside] = theta @ phi[:, sc[inside]]
        total_log += np.log(np.maximum(probs, floor)).sum()
        total_n += len(sc)
    return float(np.exp(-total_log / max(total_n, 1)))


def read_topics(path, vocab):
    eta = 0.0
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("eta:"):
                eta = float(line.split()[1])
                continue
            if line.strip():
                rows.append(np.array(line.split(), dtype=np.float64))
    phi = np.zeros((max(len(rows), 1), vocab))
    for k, row in enumerate(rows):
        n = min(len(row), vocab)
        phi[k, :n] = row[:n]
    phi += eta
    phi /= np.maximum(phi.sum(axis=1, keepdims=True), 1e-300)
    return phi


def main():
    docs = read_ldac(sys.argv[1])
    vocab = int(sys.argv[2])
    for path in sys.argv[3:]:
        print("%s %.4f" % (path, perplexity(read_topics(path, vocab), docs)))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
