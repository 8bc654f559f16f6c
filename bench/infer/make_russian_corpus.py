#!/usr/bin/python3
"""A folder of real Russian texts for the pipeline, from Debian's packages.

    make_russian_corpus.py OUTDIR [--words 120] [--fortunes N]

Sources (scripts/install-deps.sh --bench installs them): the Russian manual
pages of manpages-ru (roff requests and escapes removed), the Debian FAQ of
debian-faq-ru and the Developer's Reference of developers-reference-ru (their
text editions), and, with --fortunes N, the first N sayings of fortunes-ru.
Every source is cut at paragraph ends into documents of about --words words;
each document is OUTDIR/<source>_<n>.txt (UTF-8, one line), and
OUTDIR/metadata.csv gives it an author (the package), a date (dd.mm.yyyy: the
page's date, the month of a saying's file, the package's date otherwise), a
region field (the page or chapter) and the source.
"""
import argparse
import glob
import gzip
import os
import re

MONTHS = {"январ": 1, "феврал": 2, "март": 3, "апрел": 4, "ма": 5, "июн": 6, "июл": 7, "август": 8,
          "сентябр": 9, "октябр": 10, "ноябр": 11, "декабр": 12}
ESCAPE = re.compile(r"\\f[BIRP1-4]|\\f\([A-Za-z]{2}|\\f\[[^\]]*\]|\\\(..|\\\[[^\]]*\]|\\[*n]\(..|\\[*n]\[[^\]]*\]"
                    r"|\\[*n].|\\s[-+]?\d|\\[/,&:%^|~0]|\\-|\\e|\\ ")
CYRILLIC = re.compile(r"[А-Яа-яЁё]")


def page_date(th):
    """The date of a .TH line as dd.mm.yyyy, or None."""
    m = re.search(r"(\d{4})-(\d{2})-(\d{2})", th)
    if m:
        return f"{m.group(3)}.{m.group(2)}.{m.group(1)}"
    m = re.search(r"([А-Яа-я]+)\s+(\d{4})", th)
    if m:
        word = m.group(1).lower()
        for stem, month in MONTHS.items():
            if word.startswith(stem):
                return f"01.{month:02d}.{m.group(2)}"
    m = re.search(r"\b(\d{4})\b", th)
    return f"01.01.{m.group(1)}" if m else None


def man_paragraphs(path):
    with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if lines and lines[0].startswith(".so "):
        return None, []
    date, paragraphs, current = None, [], []
    for line in lines:
        if line.startswith(".TH"):
            date = page_date(line)
            continue
        if line.startswith(('.\\"', "'\\\"", ".ig", ".de")):
            continue
        if line.startswith((".", "'")):
            parts = line.split(None, 1)
            if parts[0] in (".PP", ".P", ".LP", ".SH", ".SS", ".TP", ".IP", ".sp", ".br"):
                if current:
                    paragraphs.append(" ".join(current))
                    current = []
            if parts[0] in (".B", ".I", ".BR", ".IR", ".RB", ".RI", ".BI", ".IB", ".SH", ".SS") and len(parts) > 1:
                line = parts[1].replace('"', "")
            else:
                continue
        text = ESCAPE.sub(lambda m: " " if m.group(0) == "\\ " else "", line).strip()
        if text:
            current.append(text)
    if current:
        paragraphs.append(" ".join(current))
    return date, [p for p in paragraphs if CYRILLIC.search(p)]


def text_paragraphs(path):
    with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
        blocks = re.split(r"\n\s*\n", f.read())
    out = []
    for b in blocks:
        b = " ".join(b.split())
        if len(b) > 40 and CYRILLIC.search(b):
            out.append(b)
    return out


def chunks(paragraphs, words):
    doc, n = [], 0
    for p in paragraphs:
        doc.append(p)
        n += len(p.split())
        if n >= words:
            yield " ".join(doc)
            doc, n = [], 0
    if n >= words // 3:
        yield " ".join(doc)


def fortunes(limit):
    out = []
    for path in sorted(glob.glob("/usr/share/games/fortunes/ru/[0-9][0-9][0-9][0-9].[0-9][0-9]")):
        year, month = os.path.basename(path).split(".")
        with open(path, encoding="utf-8", errors="replace") as f:
            for saying in f.read().split("\n%\n"):
                text = " ".join(saying.split())
                if len(text.split()) >= 8 and CYRILLIC.search(text):
                    out.append((f"01.{month}.{year}", text))
                    if len(out) >= limit:
                        return out
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("--words", type=int, default=120)
    ap.add_argument("--fortunes", type=int, default=0)
    a = ap.parse_args()
    os.makedirs(a.outdir, exist_ok=True)
    meta = []

    def write(name, text, author, date, region, source):
        with open(os.path.join(a.outdir, name), "w", encoding="utf-8") as f:
            f.write(text.replace(",", ", ").replace("  ", " ") + "\n")
        meta.append(",".join([name, author, date or "01.01.2022", region.replace(",", " "), source]))

    n = 0
    for path in sorted(glob.glob("/usr/share/man/ru/man[1-8]/*.gz")):
        if os.path.islink(path):
            continue
        date, paragraphs = man_paragraphs(path)
        page = os.path.basename(path)[:-3]
        for text in chunks(paragraphs, a.words):
            n += 1
            write(f"man_{n:05d}.txt", text, "manpages-ru", date, page, "man" + page.rsplit(".", 1)[-1])
    for label, path, date in (("faq", "/usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz", "01.06.2023"),
                              ("devref", "/usr/share/developers-reference/ru/developers-reference.txt.gz",
                               "01.01.2023")):
        if not os.path.exists(path):
            continue
        for i, text in enumerate(chunks(text_paragraphs(path), a.words), 1):
            write(f"{label}_{i:05d}.txt", text, label, date, label, label)
    for i, (date, text) in enumerate(fortunes(a.fortunes), 1):
        write(f"fortune_{i:05d}.txt", text, "fortunes-ru", date, "fortunes", "fortunes")
    with open(os.path.join(a.outdir, "metadata.csv"), "w", encoding="utf-8") as f:
        f.write("\n".join(meta) + "\n")
    print(f"{len(meta)} documents in {a.outdir}")


if __name__ == "__main__":
    main()
