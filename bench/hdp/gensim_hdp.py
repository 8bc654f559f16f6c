"""Fits gensim's HdpModel (online variational HDP) to an LDA-C training file
block by block and prints, after each block, the training time so far (wall
and CPU seconds, evaluation excluded) and the held-out perplexity of its
topics (heldout.py, the measure used for kestrel too).

  gensim_hdp.py TRAIN.ldac HELDOUT.ldac V PASSES BLOCK SEED
"""
import os
import sys
import time

import numpy as np
from gensim.models import HdpModel

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import heldout  # noqa: E402


def read_bow(path):
    docs = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if parts:
                docs.append([(int(w), int(c)) for w, c in (p.split(":") for p in parts[1:])])
    return docs


def main():
    train, test, vocab = sys.argv[1], sys.argv[2], int(sys.argv[3])
    passes, block, seed = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    docs = read_bow(train)
    held = heldout.read_ldac(test)
    id2word = {i: str(i) for i in range(vocab)}
    wall = cpu = 0.0
    model = None
    for p in range(passes):
        for start in range(0, len(docs), block):
            chunk = docs[start:start + block]
            w0, c0 = time.perf_counter(), time.process_time()
            if model is None:
                model = HdpModel(chunk, id2word=id2word, random_state=seed)
            else:
                model.update(chunk)
            wall += time.perf_counter() - w0
            cpu += time.process_time() - c0
            phi = model.get_topics()
            full = np.zeros((phi.shape[0], vocab))
            full[:, :phi.shape[1]] = phi
            full /= np.maximum(full.sum(axis=1, keepdims=True), 1e-300)
            print("point %.3f %.3f %.4f" % (wall, cpu, heldout.perplexity(full, held)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
