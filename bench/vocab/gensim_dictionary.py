"""gensim's Dictionary over lemma lists: one document per line, lemmas
separated by single spaces (Windows-1251 bytes, read as Latin-1 so every
byte stays one character). With --tfidf, also gensim's TfidfModel fitted on
the bags and applied to each. Prints the timings as key=value lines."""
import sys
import time

from gensim.corpora import Dictionary
from gensim.models import TfidfModel


def main(path, tfidf):
    t0 = time.perf_counter()
    with open(path, "r", encoding="latin-1", newline="\n") as f:
        docs = [line.rstrip("\n").split(" ") if line != "\n" else [] for line in f]
    t1 = time.perf_counter()
    c1 = time.process_time()
    d = Dictionary(docs)
    t2 = time.perf_counter()
    c2 = time.process_time()
    c2 = time.process_time()
    tokens = 0
    bows = []
    for doc in docs:
        bows.append(d.doc2bow(doc))
        tokens += len(doc)
    t3 = time.perf_counter()
    c3 = time.process_time()
    print(f"doc2bow_cpu_seconds={c3 - c2:.3f}")
    if tfidf:
        model = TfidfModel(bows, id2word=d)
        for bow in bows:
            model[bow]
        t4 = time.perf_counter()
        print(f"tfidf_seconds={t4 - t3:.3f}")
        print(f"tfidf_cpu_seconds={time.process_time() - c3:.3f}")
    print(f"docs={len(docs)}")
    print(f"tokens={tokens}")
    print(f"words={len(d)}")
    print(f"read_seconds={t1 - t0:.3f}")
    print(f"dictionary_seconds={t2 - t1:.3f}")
    print(f"doc2bow_seconds={t3 - t2:.3f}")
    print(f"dictionary_cpu_seconds={c2 - c1:.3f}")


if __name__ == "__main__":
    main(sys.argv[1], "--tfidf" in sys.argv[2:])
