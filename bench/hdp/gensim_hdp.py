"""Fits gensim's HdpModel (online variational HDP, one pass by default) to an
LDA-C file and prints the wall time of reading and of training."""
import sys
import time

from gensim.models import HdpModel


def read_ldac(path):
    docs = []
    vocab = 0
    with open(path, "r") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            doc = []
            for pair in parts[1:]:
                w, c = pair.split(":")
                w, c = int(w), int(c)
                doc.append((w, c))
                vocab = max(vocab, w + 1)
            docs.append(doc)
    return docs, vocab


def main():
    path = sys.argv[1]
    passes = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    t0 = time.perf_counter()
    docs, vocab = read_ldac(path)
    id2word = {i: str(i) for i in range(vocab)}
    t1 = time.perf_counter()
    model = HdpModel(docs, id2word=id2word, random_state=1)
    for _ in range(passes - 1):
        model.update(docs)
    t2 = time.perf_counter()
    print("gensim_read_seconds %.3f" % (t1 - t0))
    print("gensim_train_seconds %.3f" % (t2 - t1))
    print("gensim_passes %d" % passes)


if __name__ == "__main__":
    main()
