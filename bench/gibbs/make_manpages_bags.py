#!/usr/bin/python3
"""Builds bag-of-words files from the English manual pages of the machine.

    make_manpages_bags.py OUTDIR [--max-tokens N] [--chunk N] [--vocab N]

Reads /usr/share/man/man1..man8 (gzip'ed roff; pages that only include
another page are skipped), strips the roff requests and escapes, keeps
lower-case words of 3+ letters that are not stop words, cuts pages into
documents of at most --chunk words, keeps the --vocab most frequent words that
occur in at least 5 documents and in at most 30% of them, and writes
OUTDIR/train.bags (90% of the documents), OUTDIR/test.bags (every tenth
document) and OUTDIR/vocab.txt. Bag files: first line "M V", then one line of
word indices per document.
"""
import argparse
import collections
import glob
import gzip
import os
import re

STOP = set("""a about above after again against all also am an and any are as at be because been before
being below between both but by can could did do does doing down during each else etc few for from further
had has have having he her here hers herself him himself his how i if in into is it its itself just may
might more most must my myself no nor not now of off on once only or other our ours ourselves out over own
same shall she should so some such than that the their theirs them themselves then there these they this
those through to too under until up upon very via was we were what when where which while who whom why will
with within without would you your yours yourself yourselves one two also see use used using uses set sets
may must will can e g i.e""".split())

ESCAPE = re.compile(r"\\f[BIRP1-4]|\\f\([A-Za-z]{2}|\\f\[[^\]]*\]|\\\(..|\\\[[^\]]*\]|\\[*n]\(..|\\[*n]\[[^\]]*\]|\\[*n].|\\s[-+]?\d|\\.")
WORD = re.compile(r"[a-z]{3,}")


def page_words(path):
    try:
        with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
            text = f.read()
    except (OSError, EOFError):
        return []
    lines = text.splitlines()
    if lines and lines[0].startswith(".so "):
        return []
    words = []
    for line in lines:
        if line.startswith(('.\\"', "'\\\"", '.ig', '.de')):
            continue
        if line.startswith(('.', "'")):
            # a request: keep the text arguments of the font and heading macros only
            parts = line.split(None, 1)
            if parts[0] in (".B", ".I", ".BR", ".IR", ".RB", ".RI", ".BI", ".IB", ".SH", ".SS", ".TP", ".IP", ".Nm",
                            ".Nd", ".Xr", ".Fl", ".Ar", ".Pa") and len(parts) > 1:
                line = parts[1]
            else:
                continue
        line = ESCAPE.sub(" ", line).lower()
        words.extend(w for w in WORD.findall(line) if w not in STOP)
    return words


def write_bags(path, docs, nv):
    with open(path, "w") as f:
        f.write(f"{len(docs)} {nv}\n")
        for d in docs:
            f.write(" ".join(map(str, d)) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("--max-tokens", type=int, default=6_000_000)
    ap.add_argument("--chunk", type=int, default=300)
    ap.add_argument("--vocab", type=int, default=20000)
    a = ap.parse_args()
    os.makedirs(a.outdir, exist_ok=True)
    files = []
    for sec in range(1, 9):
        files += sorted(p for p in glob.glob(f"/usr/share/man/man{sec}/*.gz") if not os.path.islink(p))
    docs = []
    total = 0
    for p in files:
        w = page_words(p)
        for i in range(0, len(w), a.chunk):
            chunk = w[i:i + a.chunk]
            if len(chunk) >= 20:
                docs.append(chunk)
                total += len(chunk)
    df = collections.Counter()
    tf = collections.Counter()
    for d in docs:
        df.update(set(d))
        tf.update(d)
    maxdf = 0.3 * len(docs)
    keep = [w for w, c in tf.most_common() if df[w] >= 5 and df[w] <= maxdf][: a.vocab]
    index = {w: i for i, w in enumerate(keep)}
    bags = []
    ntok = 0
    for d in docs:
        b = [index[w] for w in d if w in index]
        if len(b) >= 10:
            bags.append(b)
            ntok += len(b)
            if ntok >= a.max_tokens:
                break
    test = bags[9::10]
    train = [b for i, b in enumerate(bags) if i % 10 != 9]
    write_bags(os.path.join(a.outdir, "train.bags"), train, len(keep))
    write_bags(os.path.join(a.outdir, "test.bags"), test, len(keep))
    with open(os.path.join(a.outdir, "vocab.txt"), "w") as f:
        f.write("\n".join(keep) + "\n")
    print(f"pages {len(files)} documents {len(bags)} (train {len(train)}, test {len(test)}) "
          f"tokens {ntok} (train {sum(map(len, train))}) vocabulary {len(keep)}")


if __name__ == "__main__":
    main()
