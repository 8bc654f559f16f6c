#!/usr/bin/env python3
"""Measures what the import and the topic lists make of real texts.

  measure.py PIPELINE_OUT_DIR [--mystem PATH] [--porterstem PATH]

PIPELINE_OUT_DIR is the output folder of `vardex-cli pipeline` on the corpus
of make_corpus.py. Prints two figures:

1. Cyrillic tokens with a Russian lemma. Every token word{lemma...} of the
   lemmatized texts of corpus.vdlda whose word is written in Cyrillic letters
   counts. It has a Russian lemma when its first lemma is the one the Russian
   analyser (mystem, run once on all distinct words, each alone) gives that
   word; the share of those whose lemma comes from mystem's dictionary (not a
   guess marked "??") is printed beside it.

2. Junk words per 100 topic words: the words of topics.txt (the top words of
   every LDA topic, as the pipeline shows them). A word is junk when it is
     - markup: an HTML tag or attribute name, a CSS property or keyword, an
       HTML entity name, or a piece of a URL or e-mail address (http, www,
       com, org, ...) that no English dictionary lists;
     - a stem: a Latin word that the English word list (wamerican,
       /usr/share/dict/words) does not hold, while it is the Porter stem of a
       longer word of the list ("imag" for "image");
     - a non-word: one letter, or holding a digit.
   Latin words that are neither in the word list nor stems (programme
   names like "pthread", "ioctl") are content and not junk; they are counted
   apart. The junk words are listed, so that the count can be checked by eye.
"""
import argparse
import html.entities
import os
import re
import struct
import subprocess
import sys

CYR = re.compile(r"[\u0400-\u04FF]")
LAT = re.compile(r"[A-Za-z]")
TOKEN = re.compile(r"([^\W\d_]+)\{([^}]*)\}")

HTML_WORDS = set("""
a abbr address area article aside audio b base bdi bdo blockquote body br button canvas caption cite code col
colgroup data datalist dd del details dfn dialog div dl dt em embed fieldset figcaption figure footer form h1 h2
h3 h4 h5 h6 head header hr html i iframe img input ins kbd label legend li link main map mark meta meter nav
noscript object ol optgroup option output p param picture pre progress q rp rt ruby s samp script section select
small source span strong style sub summary sup table tbody td template textarea tfoot th thead time title tr
track u ul var video wbr href src alt rel class id onclick onload charset content nbsp doctype xmlns lang dir
colspan rowspan cellpadding cellspacing valign align bgcolor javascript var function return
""".split())
CSS_WORDS = set("""
margin padding border font color background width height display position top bottom left right float clear
overflow size weight family style line decoration align vertical text transform indent spacing radius shadow
opacity cursor index em px pt rem vh vw rgb rgba hex solid dashed dotted none block inline flex grid absolute
relative fixed static auto inherit initial bold italic normal serif sans monospace underline collapse visibility
hidden visible webkit moz transition min max content box sizing outline list items justify wrap white
""".split())
URL_WORDS = set("""http https www com org net ru html htm php gmail mailto ftp yandex mail uk io info""".split())
ENTITY_NAMES = {k.rstrip(";").lower() for k in html.entities.html5}


def read_corpus_lemmas(path):
    with open(path, "rb") as f:
        data = f.read()
    idx = struct.unpack_from("<q", data, 8)[0]
    n = struct.unpack_from("<i", data, idx)[0] // 40
    texts = []
    for k in range(n):
        docid, osz, ooff, dsz, doff, msz, moff = struct.unpack_from("<iiqiqiq", data, idx + 4 + 40 * k)
        texts.append(data[doff:doff + dsz].decode("cp1251", "replace"))
    return texts


def run_analyser(program, words):
    """The analysis of every word alone: one process, one word per line."""
    out = subprocess.run([program, "-c", "-e", "utf-8"], input=("\n".join(words) + "\n").encode("utf-8"),
                         capture_output=True, check=True).stdout.decode("utf-8", "replace")
    res = {}
    for line in out.split("\n"):
        m = TOKEN.match(line)
        if m:
            res[m.group(1)] = m.group(2)
    return res


def first_lemma(analysis):
    return re.split(r"[|?.}]", analysis, maxsplit=1)[0].strip().lower()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out_dir")
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "..", "build", "bin")
    ap.add_argument("--mystem", default=os.path.join(build, "mystem"))
    ap.add_argument("--porterstem", default=os.path.join(build, "porterstem"))
    a = ap.parse_args()

    # 1. Cyrillic tokens.
    texts = read_corpus_lemmas(os.path.join(a.out_dir, "corpus.vdlda"))
    tokens = []
    for t in texts:
        for m in TOKEN.finditer(t):
            w = m.group(1)
            if CYR.search(w) and not LAT.search(w):
                tokens.append((w, m.group(2)))
    distinct = sorted({w.lower() for w, _ in tokens})
    ref = run_analyser(a.mystem, distinct)
    russian = known = 0
    for w, an in tokens:
        r = ref.get(w.lower())
        if r is not None and first_lemma(an) == first_lemma(r):
            russian += 1
            if "?" not in r:
                known += 1
    total = len(tokens)
    print("Cyrillic tokens: %d" % total)
    if total:
        print("  with a Russian lemma: %d (%.1f %%), of them from the dictionary: %d (%.1f %%)" %
              (russian, 100.0 * russian / total, known, 100.0 * known / total))

    # 2. Junk in the topic words.
    with open("/usr/share/dict/words", encoding="utf-8", errors="replace") as f:
        listed = [w.strip() for w in f if w.strip().isalpha()]
    dictionary = {w.lower() for w in listed}
    # Stems are taken from common words only (names such as "Uris" would make "uri" a stem).
    latin_dict = sorted({w for w in listed if re.fullmatch(r"[a-z]+", w)})
    stems = {}
    out = subprocess.run([a.porterstem, "-c"], input=("\n".join(latin_dict) + "\n").encode(),
                         capture_output=True, check=True).stdout.decode("utf-8", "replace")
    for line in out.split("\n"):
        m = TOKEN.match(line)
        if m and first_lemma(m.group(2)) != m.group(1):
            stems.setdefault(first_lemma(m.group(2)), m.group(1))
    words = []
    with open(os.path.join(a.out_dir, "topics.txt"), encoding="utf-8") as f:
        for line in f:
            if ":" in line:
                words += line.split(":", 1)[1].split()
    junk = {"markup": [], "stem": [], "non-word": []}
    unlisted = []
    for w in words:
        lw = w.lower()
        if len(lw) == 1 or re.search(r"\d", lw):
            junk["non-word"].append(w)
        elif LAT.search(lw) and not CYR.search(lw):
            if lw in dictionary:
                if lw in HTML_WORDS | CSS_WORDS and lw in ("nbsp", "px", "em", "href", "src", "div", "span", "td",
                                                           "tr", "li", "ul", "css"):
                    junk["markup"].append(w)
                continue
            if lw in HTML_WORDS or lw in CSS_WORDS or lw in URL_WORDS or lw in ENTITY_NAMES:
                junk["markup"].append(w)
            elif lw in stems:
                junk["stem"].append(w)
            else:
                unlisted.append(w)
    n = len(words)
    j = sum(len(v) for v in junk.values())
    print("Topic words: %d" % n)
    if n:
        print("  junk: %d = %.1f per 100 topic words" % (j, 100.0 * j / n))
        for k, v in junk.items():
            print("    %-8s %3d: %s" % (k, len(v), " ".join(v)))
        print("  Latin words outside the word list, not stems (not junk): %d: %s" % (len(unlisted), " ".join(unlisted)))


if __name__ == "__main__":
    main()
