#!/usr/bin/env bash
# Imports a large folder of mixed bad input with vardex-cli and checks that
# the corpus holds exactly the readable documents, that the skipped files are
# counted by reason in the log, and reports the wall time and the peak
# resident size (of vardex-cli and its analysers, from /usr/bin/time -v).
#
#   bench/bad_input_import.sh [WORKDIR]
#
# The folder (built in WORKDIR, default a new folder under ${TMPDIR:-/tmp},
# removed at the end unless WORKDIR was given): empty and blank files,
# binary files, Windows-1251 files, UTF-8 files with and without a
# byte-order mark, one 100 MB file and 20,000 small files.
# Sizes: BIG_MB (default 100) and SMALL (default 20000) in the environment.
# Build folder: $VARDEX_BUILD_DIR, or build/ of the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARDEX_BUILD_DIR:-$root/build}
big_mb=${BIG_MB:-100}
small=${SMALL:-20000}
work=${1:-}
keep=1
if [[ -z "$work" ]]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/bad-input.XXXXXX")
  keep=0
fi
mkdir -p "$work"
cleanup() { [[ $keep == 1 ]] || rm -rf "$work"; }
trap cleanup EXIT

cmake --build "$build" --target vardex-cli mystem >/dev/null
cli="$build/bin/vardex-cli"
folder="$work/texts"
rm -rf "$folder"
mkdir -p "$folder"

# The mix; the expected counts come back on the last line.
counts=$(/usr/bin/python3 - "$folder" "$big_mb" "$small" <<'EOF'
import os, random, sys
folder, big_mb, small = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(1)
ru = "мама мыла раму программа читает тексты из папки и пишет корпус документов без ошибок".split()
en = "the analyst imports a folder of texts and writes a corpus of documents".split()
def text(n):
    return " ".join(rnd.choice(ru if rnd.random() < 0.7 else en) for _ in range(n))
def put(name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
empty = binary = readable = 0
for i, data in enumerate([b"", b"", b"\xef\xbb\xbf", b" \r\n\t ", b"<p></p>&nbsp;"]):
    put("a_empty%d.txt" % i, data); empty += 1
for i, data in enumerate([b"\x7fELF\x02\x01\x01\x00" + bytes(200), b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR",
                          b"PK\x03\x04\x14\x00\x00\x00\x08\x00" + bytes(rnd.randrange(256) for _ in range(5000)),
                          bytes(rnd.randrange(256) for _ in range(4096)) + b"\x00"]):
    put("a_binary%d.txt" % i, data); binary += 1
# A stray NUL in a text: a text.
put("b_nul.txt", ("текст " * 100).encode() + b"\x00tail"); readable += 1
for i in range(5):
    put("b_cp1251_%d.txt" % i, text(200).encode("cp1251")); readable += 1
    put("b_utf8_%d.txt" % i, text(200).encode("utf-8")); readable += 1
    put("b_utf8bom_%d.txt" % i, b"\xef\xbb\xbf" + text(200).encode("utf-8")); readable += 1
# The large file, written in whole pieces (no letter cut in two).
with open(os.path.join(folder, "c_big.txt"), "wb") as f:
    piece = (text(20000) + ".\n").encode("utf-8")
    for _ in range(max(1, (big_mb << 20) // len(piece))):
        f.write(piece)
readable += 1
for i in range(small):
    put("d_%06d.txt" % i, text(rnd.randrange(5, 60)).encode("utf-8")); readable += 1
print(readable, empty, binary)
EOF
)
read -r want_docs want_empty want_binary <<<"$counts"
echo "folder: $(find "$folder" -type f | wc -l) files, $(du -sm "$folder" | cut -f1) MB;" \
  "expected $want_docs documents, $want_empty empty and $want_binary binary files skipped"

out="$work/corpus.vdlda"
rm -f "$out"
/usr/bin/time -v -o "$work/time.txt" "$cli" import --folder "$folder" --out "$out" --lang ru --codepage utf \
  --log "$work/import.log" >"$work/import.out" 2>&1 || { cat "$work/import.out"; exit 1; }
cat "$work/import.out"

written=$(sed -n 's/^Documents written: //p' "$work/import.out")
summary=$(grep -o '[0-9]* documents read, [0-9]* files skipped ([^)]*)' "$work/import.log" | tail -1)
logged_binary=$(grep -c ' is binary, skipped' "$work/import.log" || true)
logged_empty=$(grep -c ' holds no text, skipped' "$work/import.log" || true)
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")

echo "log summary: $summary"
echo "documents written: $written (expected $want_docs)"
echo "skipped: $logged_binary binary (expected $want_binary), $logged_empty without text (expected $want_empty)"
echo "wall time: $wall"
echo "peak resident size: $((rss_kb / 1024)) MB (largest single file: $big_mb MB)"
status=0
[[ "$written" == "$want_docs" ]] || { echo "FAIL: document count"; status=1; }
[[ "$logged_binary" == "$want_binary" && "$logged_empty" == "$want_empty" ]] || { echo "FAIL: skipped counts"; status=1; }
[[ "$summary" == "$want_docs documents read, $((want_binary + want_empty)) files skipped ($want_binary binary, $want_empty without text, 0 unreadable)" ]] ||
  { echo "FAIL: log summary"; status=1; }
exit $status
