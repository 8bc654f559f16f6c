#!/usr/bin/env python3
"""A mixed Russian-English corpus of real texts from Debian packages, for the
measurements of bench/real_texts/measure.py.

  make_corpus.py OUT_DIR

Installs nothing: run scripts/install-deps.sh --bench first (developers-reference-ru,
debian-faq-ru, manpages-ru, manpages). OUT_DIR receives one ".txt" file per
document, as a user would import them:
  - html_*.txt: the Russian HTML help pages of developers-reference-ru and
    debian-faq-ru, cut into their sections (raw HTML, markup, scripts,
    styles and entities as they stand in the pages);
  - man_ru_*.txt: every Russian manual page, formatted as plain text
    (Russian prose with English commands, options and examples);
  - man_en_*.txt: the English manual pages of the same programs.
"""
import gzip
import os
import re
import subprocess
import sys

HTML_DIRS = ["/usr/share/developers-reference/ru", "/usr/share/doc/debian/FAQ/ru"]
# The whole book repeats the chapters; the search page holds no text.
SKIP_HTML = {"developers-reference.html", "search.html"}
MAN_RU = "/usr/share/man/ru"
MAN_EN = "/usr/share/man"


def html_sections(text):
    """The page cut at its section starts (sphinx <section>, debiandoc <h2>/<h3>);
    the head of the page (styles and scripts) stays with the first piece."""
    cuts = [m.start() for m in re.finditer(r"<section\b|<h[23]\b", text)]
    if not cuts:
        return [text]
    pieces, start = [], 0
    for c in cuts[1:]:
        pieces.append(text[start:c])
        start = c
    pieces.append(text[start:])
    return [p for p in pieces if len(re.sub(r"<[^>]*>", "", p).split()) >= 30]


def man_text(path):
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    out = subprocess.run(["man", "-l", "-Tutf8", path], capture_output=True, env=env).stdout
    plain = subprocess.run(["col", "-bx"], input=out, capture_output=True, env=env).stdout
    return plain.decode("utf-8", "replace")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    n = 0
    for d in HTML_DIRS:
        for name in sorted(os.listdir(d)):
            if not name.endswith(".html") or name in SKIP_HTML:
                continue
            with open(os.path.join(d, name), encoding="utf-8", errors="replace") as f:
                page = f.read()
            for k, piece in enumerate(html_sections(page)):
                base = re.sub(r"[^A-Za-z0-9]+", "_", name[:-5])
                with open(os.path.join(out, "html_%s_%03d.txt" % (base, k)), "w", encoding="utf-8") as f:
                    f.write(piece)
                n += 1
    ru_names = []
    for sec in sorted(os.listdir(MAN_RU)):
        sdir = os.path.join(MAN_RU, sec)
        for name in sorted(os.listdir(sdir)):
            text = man_text(os.path.join(sdir, name))
            if len(text.split()) < 30:
                continue
            base = re.sub(r"[^A-Za-z0-9]+", "_", name.replace(".gz", ""))
            with open(os.path.join(out, "man_ru_%s.txt" % base), "w", encoding="utf-8") as f:
                f.write(text)
            ru_names.append((sec, name))
            n += 1
    for sec, name in ru_names:
        en = os.path.join(MAN_EN, sec, name)
        if not os.path.exists(en):
            continue
        text = man_text(en)
        if len(text.split()) < 30:
            continue
        base = re.sub(r"[^A-Za-z0-9]+", "_", name.replace(".gz", ""))
        with open(os.path.join(out, "man_en_%s.txt" % base), "w", encoding="utf-8") as f:
            f.write(text)
        n += 1
    print("%d documents in %s" % (n, out))


if __name__ == "__main__":
    main()
