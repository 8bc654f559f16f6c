"""gensim's LdaModel.diff(distance="kullback_leibler") on two word-topic CSV
files (the exports the comparison tab reads): the same matrices as the
comparison benchmark. Prints the seconds of diff() alone, then one line
"D11 <value>" with the symmetric Kullback-Leibler distance of topic 1 to
topic 1 computed by numpy the way the comparison defines it (both
probabilities raised to 0.0001, words matched by their text), for a check.

  /usr/bin/python3 gensim_diff.py A.csv B.csv
"""
import sys
import time

import numpy as np
from gensim.corpora import Dictionary
from gensim.models import LdaModel


def read(path):
    words, rows = [], []
    with open(path, encoding="cp1251") as f:
        header = [x for x in f.readline().rstrip("\r\n").split(";") if x]
        for line in f:
            fields = [x for x in line.rstrip("\r\n").split(";") if x]
            if not fields:
                continue
            words.append(fields[0].strip('"'))
            rows.append([float(x.strip('"').replace(",", ".")) for x in fields[1:]])
    return words, np.array(rows, dtype=np.float64).T, len(header) - 1  # topics x words


def main():
    w1, m1, k1 = read(sys.argv[1])
    w2, m2, k2 = read(sys.argv[2])
    # One vocabulary for both models, as diff() needs.
    vocab = sorted(set(w1) | set(w2))
    index = {w: i for i, w in enumerate(vocab)}
    dictionary = Dictionary([vocab])
    id_of = [dictionary.token2id[w] for w in vocab]

    def model(words, mat, k):
        full = np.zeros((k, len(vocab)))
        cols = [id_of[index[w]] for w in words]
        full[:, cols] = mat
        m = LdaModel(id2word=dictionary, num_topics=k, dtype=np.float64)
        m.state.sstats[...] = full
        m.eta = np.zeros(len(vocab))
        m.state.eta = m.eta
        return m, full

    a, fa = model(w1, m1, k1)
    b, fb = model(w2, m2, k2)
    start = time.perf_counter()
    with np.errstate(all="ignore"):
        a.diff(b, distance="kullback_leibler", annotation=False, normed=False)
    print(f"{time.perf_counter() - start:.3f}")
    p = np.maximum(fa[0], 0.0001)
    q = np.maximum(fb[0], 0.0001)
    print(f"D11 {0.5 * np.sum(p * np.log(p / q) + q * np.log(q / p)):.9f}")


if __name__ == "__main__":
    main()
