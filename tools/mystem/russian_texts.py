"""Russian running text from Debian's packages, as plain UTF-8 lines.

  russian_texts.py docs      manual pages (manpages-ru and the Russian pages of
                             other packages), message catalogues (*.mo of
                             /usr/share/locale/ru) and the Debian developers'
                             reference (developers-reference-ru) and the Debian
                             FAQ (debian-faq-ru): the text the
                             lemma frequencies are counted on
  russian_texts.py fortunes  the Russian fortunes (fortunes-ru): ordinary
                             text, kept apart for the evaluation set

Used at development time only, to prepare data/analyser/ru_lemma_freq.tsv and
data/analyser/ru_eval_tokens.tsv; the build reads those files.
"""
import gettext
import glob
import gzip
import html
import os
import re
import sys


def manual_pages():
    for path in sorted(glob.glob("/usr/share/man/ru/**/*", recursive=True)):
        if os.path.isdir(path):
            continue
        data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
        text = data.decode("utf-8", "replace")
        for line in text.splitlines():
            if line.startswith((".\\\"", "'\\\"")):
                continue
            line = re.sub(r"^\.[A-Za-z]+\s*", "", line)
            line = re.sub(r"\\f[BIRP]|\\\(..|\\[-&e]|\\s[-+]?\d", "", line)
            yield line


def catalogues():
    for path in sorted(glob.glob("/usr/share/locale/ru/LC_MESSAGES/*.mo")):
        try:
            with open(path, "rb") as f:
                cat = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        for value in cat.values():
            if isinstance(value, str):
                yield value


def reference():
    for path in sorted(glob.glob("/usr/share/developers-reference/ru/*.html")):
        text = open(path, encoding="utf-8", errors="replace").read()
        text = re.sub(r"(?s)<(script|style)\b.*?</\1>", " ", text)
        yield html.unescape(re.sub(r"<[^>]+>", " ", text))


def faq():
    path = "/usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz"
    if os.path.exists(path):
        yield gzip.open(path).read().decode("utf-8", "replace")


def fortunes():
    for path in sorted(glob.glob("/usr/share/games/fortunes/ru/*.u8")):
        yield open(path, encoding="utf-8", errors="replace").read()


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else "docs"
    sources = [fortunes] if kind == "fortunes" else [manual_pages, catalogues, reference, faq]
    for source in sources:
        for text in source():
            for line in text.splitlines():
                if re.search("[а-яА-ЯёЁ]", line):
                    print(line)


if __name__ == "__main__":
    main()
