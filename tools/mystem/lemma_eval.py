"""Token-weighted accuracy of the first lemma of a mystem program on
data/analyser/ru_eval_tokens.tsv (form, lemma, occurrences).

  lemma_eval.py MYSTEM [EVAL.tsv]
"""
import subprocess
import sys


def main():
    mystem = sys.argv[1]
    path = sys.argv[2] if len(sys.argv) > 2 else "data/analyser/ru_eval_tokens.tsv"
    items = []
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        form, lemma, count = line.rstrip("\n").split("\t")
        items.append((form, lemma, int(count)))
    out = subprocess.run([mystem, "-c", "-e", "utf-8"], input="\n".join(f for f, _, _ in items) + "\n",
                         capture_output=True, text=True, check=True).stdout.splitlines()
    right = total = 0
    misses = []
    for (form, lemma, count), analysed in zip(items, out):
        first = analysed[analysed.index("{") + 1:].rstrip("}").split("|")[0].rstrip("?")
        total += count
        if first == lemma:
            right += count
        else:
            misses.append("%s->%s (%s) x%d" % (form, first, lemma, count))
    print("%d of %d tokens, %.1f%%" % (right, total, 100.0 * right / total))
    print("misses: " + ", ".join(misses))


if __name__ == "__main__":
    main()
