"""gensim's C_V beside a plain recount, on the topics and texts bench_cv wrote.

    /usr/bin/python3 cv_gensim.py TEXTS TOPICS WINDOW

Prints "topic K GENSIM EXACT LIKE_GENSIM" per topic, "mean GENSIM" and "seconds S" (the
CoherenceModel alone). GENSIM is CoherenceModel(coherence="c_v",
window_size=WINDOW, processes=1). EXACT counts the same boolean sliding
windows plainly (a window holds a word when any of its tokens is the word)
and applies the same NPMI (epsilon 1e-12) and indirect cosine; LIKE_GENSIM
counts the windows as gensim 4.2 keeps them while it slides (a token that
leaves the window takes its word out of the window's set even when the word
occurs again within the window). When LIKE_GENSIM equals GENSIM and EXACT
equals vardex, the window bookkeeping is the whole difference.
"""
import math
import sys
import time

from gensim.corpora import Dictionary
from gensim.models.coherencemodel import CoherenceModel


def windows_exact(text, window):
    """The set of relevant words of every window."""
    starts = range(len(text) - window + 1) if len(text) >= window else [0]
    for s in starts:
        yield set(text[s:s + window])


def windows_as_gensim(text, window):
    """The windows as gensim 4.2's WordOccurrenceAccumulator keeps them: the set
    of the first window, then, at every slide, the token that left taken out
    (even when it still occurs in the window) and the one that came in put in."""
    if len(text) < window:
        yield set(text)
        return
    present = set(text[:window])
    yield set(present)
    for s in range(1, len(text) - window + 1):
        present.discard(text[s - 1])
        present.add(text[s + window - 1])
        yield set(present)


def exact_cv(texts, topics, window, windows=windows_exact):
    relevant = {w for t in topics for w in t}
    occ, co, n = {}, {}, 0
    for text in texts:
        for words in windows(text, window):
            present = sorted(w for w in words if w in relevant)
            n += 1
            for i, a in enumerate(present):
                occ[a] = occ.get(a, 0) + 1
                for b in present[i + 1:]:
                    co[(a, b)] = co.get((a, b), 0) + 1
    eps = 1e-12

    def npmi(a, b):
        both = occ.get(a, 0) if a == b else co.get((min(a, b), max(a, b)), 0)
        pab, pa, pb = both / n, occ[a] / n, occ[b] / n
        return math.log((pab + eps) / (pa * pb)) / -math.log(pab + eps)

    out = []
    for t in topics:
        vec = [[npmi(a, b) for b in t] for a in t]
        total = [sum(v[j] for v in vec) for j in range(len(t))]
        cos = []
        for v in vec:
            dot = sum(x * y for x, y in zip(v, total))
            cos.append(dot / math.sqrt(sum(x * x for x in v) * sum(y * y for y in total)))
        out.append(sum(cos) / len(cos))
    return out


def main():
    texts = [line.split() for line in open(sys.argv[1])]
    topics = [line.split() for line in open(sys.argv[2]) if line.strip()]
    window = int(sys.argv[3])
    dictionary = Dictionary(texts)
    t0 = time.time()
    cm = CoherenceModel(topics=topics, texts=texts, dictionary=dictionary, coherence="c_v", window_size=window,
                        topn=len(topics[0]), processes=1)
    per_topic = cm.get_coherence_per_topic()
    seconds = time.time() - t0
    exact = exact_cv(texts, topics, window)
    like_gensim = exact_cv(texts, topics, window, windows_as_gensim)
    for k, (g, e, l) in enumerate(zip(per_topic, exact, like_gensim), 1):
        print(f"topic {k} {g!r} {e!r} {l!r}")
    print(f"mean {sum(per_topic) / len(per_topic)!r}")
    print(f"seconds {seconds}")


if __name__ == "__main__":
    main()
