#!/usr/bin/python3
"""The real English corpus of the Gibbs benchmark, prepared by Vardex's own steps.

    make_real_corpus.py OUTDIR --cli BUILD/bin/vardex-cli [--words 7000000] [--chunk 400]
                        [--stop-list data/stopwords/en.txt] [--min-freq 3]

1. Texts: the machine's English manual pages (/usr/share/man/man1..man8, gzip'ed
   roff; pages that only include another page are skipped, and so are the
   16,000 generated pages of the Google Cloud CLI, one template filled in for
   every command, which would make the corpus one topic) as plain text: roff
   requests dropped except the text of the font, heading and list macros,
   escapes removed; then the reStructuredText sources of the Python manual
   (/usr/share/doc/python3.11/html/_sources, package python3.11-doc) as they are.
   Every page is cut into documents of at most --chunk words, written as
   OUTDIR/texts/NNNNNN.txt, until --words words are written.
2. vardex-cli import --lang en (porterstem) -> OUTDIR/corpus.vdlda
3. vardex-cli vocab -> word map and bag-of-words
4. stop words: the stop-word list plus every word with frequency below
   --min-freq (vardex-cli select-words), removed by vardex-cli stopwords
   -> OUTDIR/corpus_s.vdlda
5. vardex-cli export-ldac -> OUTDIR/corpus.ldac; every tenth document goes to
   OUTDIR/test.bags, the others to OUTDIR/train.bags (first line "M V", then one
   line of word indices per document, each word repeated by its count).
The lemmatized texts (one document per line, lemmas separated by spaces) are also
written to OUTDIR/lemmas.txt for the vocabulary benchmark.
"""
import argparse
import glob
import gzip
import os
import re
import subprocess
import sys
import time

ESCAPE = re.compile(r"\\f[BIRP1-4]|\\f\([A-Za-z]{2}|\\f\[[^\]]*\]|\\\(..|\\\[[^\]]*\]|\\[*n]\(..|\\[*n]\[[^\]]*\]|"
                    r"\\[*n].|\\s[-+]?\d|\\.")
TEXT_MACROS = {".B", ".I", ".BR", ".IR", ".RB", ".RI", ".BI", ".IB", ".SH", ".SS", ".TP", ".IP", ".Nm", ".Nd", ".Xr",
               ".Fl", ".Ar", ".Pa", ".It", ".Sh", ".Ss", ".Dq", ".Sq", ".Em"}
WORD = re.compile(r"[A-Za-z][A-Za-z'-]*")


def page_text(path):
    try:
        with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
            text = f.read()
    except (OSError, EOFError):
        return ""
    lines = text.splitlines()
    if lines and lines[0].startswith(".so "):
        return ""
    out = []
    for line in lines:
        if line.startswith(('.\\"', "'\\\"", ".ig", ".de")):
            continue
        if line.startswith((".", "'")):
            parts = line.split(None, 1)
            if parts[0] in TEXT_MACROS and len(parts) > 1:
                line = parts[1].replace('"', " ")
            else:
                continue
        out.append(ESCAPE.sub(" ", line))
    return "\n".join(out)


def run(cmd):
    t0 = time.perf_counter()
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed ({r.returncode}):\n{r.stdout}\n{r.stderr}")
    print(f"  {os.path.basename(cmd[0])} {cmd[1]}: {time.perf_counter() - t0:.1f} s", flush=True)
    return r.stdout


def write_texts(outdir, words_goal, chunk):
    texts = os.path.join(outdir, "texts")
    os.makedirs(texts, exist_ok=True)
    files = []
    for sec in range(1, 9):
        files += sorted(p for p in glob.glob(f"/usr/share/man/man{sec}/*.gz")
                        if not os.path.islink(p) and not os.path.basename(p).startswith("gcloud"))
    files += sorted(glob.glob("/usr/share/doc/python3.11/html/_sources/**/*.txt", recursive=True))
    n = total = pages = 0
    for p in files:
        if p.endswith(".gz"):
            words = page_text(p).split()
        else:
            with open(p, encoding="utf-8", errors="replace") as f:
                words = f.read().split()
        if len([w for w in words if WORD.fullmatch(w)]) < 50:
            continue
        pages += 1
        for i in range(0, len(words), chunk):
            piece = words[i:i + chunk]
            if len(piece) < 50:
                continue
            with open(os.path.join(texts, f"{n:06d}.txt"), "w", encoding="utf-8") as f:
                f.write(" ".join(piece) + "\n")
            n += 1
            total += len(piece)
        if total >= words_goal:
            break
    print(f"texts: {pages} manual pages and Python manual pages, {n} documents, {total} words", flush=True)
    return texts


def read_ldac(path):
    docs = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            doc = []
            for item in parts[1:]:
                w, c = item.split(":")
                doc.extend([int(w)] * int(c))
            docs.append(doc)
    return docs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("--cli", required=True)
    ap.add_argument("--words", type=int, default=7_000_000)
    ap.add_argument("--chunk", type=int, default=400)
    ap.add_argument("--stop-list", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                        "data", "stopwords", "en.txt"))
    ap.add_argument("--min-freq", type=int, default=3)
    a = ap.parse_args()
    out = os.path.abspath(a.outdir)
    os.makedirs(out, exist_ok=True)
    corpus = os.path.join(out, "corpus.vdlda")
    if not os.path.exists(corpus):
        texts = write_texts(out, a.words, a.chunk)
        run([a.cli, "import", "--folder", texts, "--out", corpus, "--lang", "en", "--slots", "4"])
    run([a.cli, "vocab", corpus])
    rare = os.path.join(out, "rare.txt")
    run([a.cli, "select-words", corpus, "--low", str(a.min_freq - 1), "--up", "1000000000000", "--out", rare])
    stop = os.path.join(out, "stop.txt")
    with open(stop, "wb") as f:
        for name in (a.stop_list, rare):
            with open(name, "rb") as g:
                f.write(g.read().replace(b"\r\n", b"\n").rstrip(b"\n") + b"\n")
    cleaned = os.path.join(out, "corpus_s.vdlda")
    run([a.cli, "stopwords", corpus, cleaned, "--list", stop])
    run([a.cli, "vocab", cleaned])
    ldac = os.path.join(out, "corpus.ldac")
    run([a.cli, "export-ldac", cleaned, ldac])
    docs = read_ldac(ldac)
    v = 1 + max((w for d in docs for w in d), default=0)
    test = [d for i, d in enumerate(docs) if i % 10 == 9 and d]
    train = [d for i, d in enumerate(docs) if i % 10 != 9 and d]
    for name, part in (("train.bags", train), ("test.bags", test)):
        with open(os.path.join(out, name), "w") as f:
            f.write(f"{len(part)} {v}\n")
            for d in part:
                f.write(" ".join(map(str, d)) + "\n")
    print(f"corpus: {len(docs)} documents, {sum(map(len, docs))} tokens after stop words, V = {v}; "
          f"train {len(train)} documents ({sum(map(len, train))} tokens), test {len(test)}", flush=True)


if __name__ == "__main__":
    main()
