#!/usr/bin/python3
"""Reads vardex-cli's model files with the tools they are for and checks what
it reads against how the test corpus was made: document d holds words of
generated topic d % T only, and those words are "<prefix><topic>w<i>".

  model_exchange_check.py gensim DIR PREFIX T
  model_exchange_check.py ldac FILE.ldac FILE.lex PREFIX T D
  model_exchange_check.py mallet DIR PREFIX T
  model_exchange_check.py ldavis FILE.json PREFIX T
"""
import json
import logging
import sys

import numpy as np

logging.disable(logging.CRITICAL)


def group(word, prefix):
    assert word.startswith(prefix) and "w" in word, "not a topic word: %r" % word
    return int(word[len(prefix):word.index("w", len(prefix))])


def check_documents(corpus, id2word, prefix, topics):
    n = 0
    for d, bow in enumerate(corpus):
        assert bow, "document %d is empty" % d
        for wid, count in bow:
            assert count > 0
            assert group(id2word[wid], prefix) == d % topics, (d, id2word[wid])
        n += 1
    return n


def check_topics(rows, words, prefix):
    """Each topic's ten most probable words come from one generated topic."""
    seen = set()
    for k, row in enumerate(rows):
        top = [words[i] for i in np.argsort(-row, kind="stable")[:10]]
        groups = {group(w, prefix) for w in top}
        assert len(groups) == 1, (k, top)
        seen |= groups
    return seen


def gensim_check(folder, prefix, topics):
    from gensim.corpora import BleiCorpus
    from gensim.models import LdaModel
    corpus = BleiCorpus(folder + "/corpus.lda-c")  # finds corpus.lda-c.vocab itself
    id2word = corpus.id2word
    docs = check_documents(corpus, id2word, prefix, topics)
    tw = np.load(folder + "/topic_word.npy")
    dt = np.load(folder + "/doc_topic.npy")
    assert tw.shape == (topics, len(id2word)), tw.shape
    assert dt.shape == (docs, topics), (dt.shape, docs)
    assert np.allclose(tw.sum(axis=1), 1) and np.allclose(dt.sum(axis=1), 1)
    # gensim's model from the exported matrices: its topics name the right words.
    lda = LdaModel(id2word=id2word, num_topics=topics)
    lda.state.sstats[...] = tw * 1000.0
    lda.sync_state()
    seen = set()
    for k in range(topics):
        ws = [w for w, _ in lda.show_topic(k, topn=10)]
        gs = {group(w, prefix) for w in ws}
        assert len(gs) == 1, (k, ws)
        seen |= gs
    assert seen == set(range(topics)), seen
    # A document's strongest topic in doc_topic is the topic of its words.
    gensim_topics = lda.get_topics()
    for d in range(docs):
        k = int(np.argmax(dt[d]))
        w = id2word[int(np.argmax(gensim_topics[k]))]
        assert group(w, prefix) == d % topics, (d, k, w)


def ldac_check(ldac, lex, prefix, topics, documents):
    from gensim.corpora import BleiCorpus
    corpus = BleiCorpus(ldac, fname_vocab=lex)
    assert check_documents(corpus, corpus.id2word, prefix, topics) == documents


def mallet_check(folder, prefix, topics):
    lines = open(folder + "/doc-topics.txt", encoding="utf-8").read().splitlines()
    for d, line in enumerate(lines):
        cols = line.split("\t")
        assert len(cols) == topics + 2 and int(cols[0]) == d, line
        p = np.array([float(c) for c in cols[2:]])
        assert abs(p.sum() - 1) < 1e-4, line
    keys = open(folder + "/topic-keys.txt", encoding="utf-8").read().splitlines()
    assert len(keys) == topics
    seen = set()
    for k, line in enumerate(keys):
        num, share, words = line.split("\t")
        assert int(num) == k and 0 < float(share) < 1
        words = words.split(" ")
        assert len(words) == 20
        gs = {group(w, prefix) for w in words[:10]}
        assert len(gs) == 1, line
        seen |= gs
    assert seen == set(range(topics))


def ldavis_check(path, prefix, topics):
    data = json.load(open(path, encoding="utf-8"))
    assert set(data) == {"topic_term_dists", "doc_topic_dists", "doc_lengths", "vocab", "term_frequency"}, set(data)
    tt = np.array(data["topic_term_dists"], dtype=float)
    dt = np.array(data["doc_topic_dists"], dtype=float)
    lengths = np.array(data["doc_lengths"], dtype=float)
    vocab = data["vocab"]
    tf = np.array(data["term_frequency"], dtype=float)
    # The shapes and sums pyLDAvis.prepare and LDAvis's createJSON insist on.
    assert tt.ndim == 2 and tt.shape[0] == topics and tt.shape[1] == len(vocab) == len(tf), tt.shape
    assert dt.ndim == 2 and dt.shape == (len(lengths), topics), dt.shape
    assert np.allclose(tt.sum(axis=1), 1, atol=1e-6) and np.allclose(dt.sum(axis=1), 1, atol=1e-6)
    assert (tt >= 0).all() and (dt >= 0).all() and (lengths >= 0).all() and (tf >= 0).all()
    assert all(isinstance(w, str) for w in vocab) and len(set(vocab)) == len(vocab)
    assert lengths.sum() == tf.sum() > 0
    assert check_topics(tt, vocab, prefix) == set(range(topics))


def main():
    kind = sys.argv[1]
    if kind == "gensim":
        gensim_check(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif kind == "ldac":
        ldac_check(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    elif kind == "mallet":
        mallet_check(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif kind == "ldavis":
        ldavis_check(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit("unknown check " + kind)
    print("OK")


if __name__ == "__main__":
    main()
