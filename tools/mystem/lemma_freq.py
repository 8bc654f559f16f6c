"""Lemma frequencies for ranking the readings of ambiguous Russian forms.

  russian_texts.py docs | lemma_freq.py MYSTEM > data/analyser/ru_lemma_freq.tsv

Every Russian word of the text is analysed by MYSTEM (the program built
from the dictionary without frequencies: the candidate lemmas, not their
order, matter here). A word with a single candidate lemma is evidence for that
lemma; the output lists each lemma with the number of such words (at least 3),
most frequent first. mkrudict reads it to prefer, among the lemmas of an
ambiguous form, one that is far more frequent in running text.
"""
import collections
import re
import subprocess
import sys

WORD = re.compile(r"[а-яё]+")


def analyse(mystem, forms):
    out = subprocess.run([mystem, "-c", "-e", "utf-8"], input="\n".join(forms) + "\n",
                         capture_output=True, text=True, check=True).stdout
    result = {}
    for line in out.splitlines():
        m = re.match(r"^(.*?)\{(.*)\}$", line)
        if m and not m.group(2).endswith("??"):
            result[m.group(1)] = m.group(2).split("|")
    return result


def main():
    mystem = sys.argv[1]
    counts = collections.Counter(WORD.findall(sys.stdin.read().lower().replace("ё", "е")))
    lemmas = analyse(mystem, sorted(counts))
    freq = collections.Counter()
    for form, n in counts.items():
        cands = lemmas.get(form)
        if cands and len(cands) == 1:
            freq[cands[0]] += n
    print("# lemma\tcount: words of Debian's Russian documentation whose only lemma it is")
    for lemma, n in sorted(freq.items(), key=lambda kv: (-kv[1], kv[0])):
        if n >= 3:
            print("%s\t%d" % (lemma, n))


if __name__ == "__main__":
    main()
