#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/): small,
valid files of each format as the program writes them, built from the layouts
documented in the readers' headers. Run again after a format changes."""
import os
import struct
import zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    os.makedirs(os.path.join(root, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(root, target, name), "wb") as f:
        f.write(data)


# Column data files: header, 139-byte descriptors, cells.
WIDTH = {2: 4, 3: 4, 4: 8}


def descriptor(ctype, size, name, capt):
    n, c = name.encode("cp1251"), capt.encode("cp1251")
    return struct.pack("<BiiB64sB64s", ctype, size, 0, len(n), n, len(c), c)


def cell(ctype, size, value):
    if ctype == 1:
        return value.encode("cp1251")[:size].ljust(size, b"\0")
    return struct.pack({2: "<i", 3: "<f", 4: "<d"}[ctype], value)


cols = [(1, 12, "Word", "Слово"), (2, 4, "Count", "Count"), (3, 4, "Phi", "Phi"), (4, 8, "Theta", "Theta")]
rows = [("alpha", 3, 0.25, 0.125), ("бета", -1, 1e-7, 12345678.9), ("", 0, 0.0, -0.5)]
head = b"".join(descriptor(*c) for c in cols)
# RecSize 0: column-major.
body = b"".join(cell(t, s, r[i]) for i, (t, s, _, _) in enumerate(cols) for r in rows)
column_major = struct.pack("<iii", len(cols), len(rows), 0) + head + body
put("column_data", "column_major.bin", column_major)
# RecSize < 0: row records.
body = b"".join(cell(t, s, r[i]) for r in rows for i, (t, s, _, _) in enumerate(cols))
put("column_data", "row_records.bin", struct.pack("<iii", len(cols), len(rows), -1) + head + body)
# RecSize > 0: fixed text cells, no descriptors.
texts = [["a", "bb"], ["ccc", "длинное слово"]]
body = b"".join(t.encode("cp1251")[:8].ljust(8, b"\0") for col in texts for t in col)
put("column_data", "fixed_text.bin", struct.pack("<iii", 2, 2, 8) + body)
# Cut inside its cells.
put("column_data", "cut_short.bin", column_major[:-5])

# ".dwdict": 1024-byte header, then 61-byte records.
def record(token):
    b = token.encode("cp1251")
    return struct.pack("<IB56s", zlib.crc32(b) & 0xFFFFFFFF, min(len(b), 56), b[:56])


dicts = [("Field 3", ["москва", "тверь"]), ("Field 7", ["2020.01.05"])]
h = bytearray(1024)
struct.pack_into("<ii", h, 0, 2, len(dicts))
for i, (name, words) in enumerate(dicts):
    struct.pack_into("16s", h, 8 + 16 * i, name.encode())
    struct.pack_into("<q", h, 520 + 8 * i, len(words))
h[776] = 7
put("dwdict", "two_fields.dwdict", bytes(h) + b"".join(record(w) for _, ws in dicts for w in ws))
h0 = bytearray(1024)
struct.pack_into("<ii", h0, 0, 2, 0)
put("dwdict", "no_field.dwdict", bytes(h0))

# Project files.
put("project_file", "plain.vdproj",
    '<?xml version="1.0" encoding="UTF-8"?>\n<VardexProject>\n'
    "  <LDAFileName>/d/c &amp; &lt;x&gt;.vdlda</LDAFileName>\n"
    "  <PhiFileName>/d/c_phi.bin</PhiFileName>\n"
    "  <ThetaFileName></ThetaFileName>\n</VardexProject>\n")
put("project_file", "bigartm.vdproj",
    '<?xml version="1.0" encoding="UTF-8"?>\n<VardexProject>\n'
    "  <LDAFileName>c.vdlda</LDAFileName>\n  <PhiFileName>c_phi.bin</PhiFileName>\n"
    "  <ThetaFileName>c_theta.bin</ThetaFileName>\n  <BigARTM>\n    <WordDict>/d/words.bin</WordDict>\n"
    "    <EtnonimDict>/d/etn.bin</EtnonimDict>\n  </BigARTM>\n</VardexProject>\n")
put("project_file", "by_hand.vdproj",
    '<?xml version="1.0"?><!-- saved by hand --><VardexProject><ThetaFileName>/t</ThetaFileName>'
    "<SentDicFileName>/s.bin</SentDicFileName></VardexProject>")

# "local.conf".
put("settings_file", "history.conf",
    "[Other]\nKey=value\n\n[FileHistory]\nCount=3\nMaxCount=10\nFile0=/a\nFile1=/b\nFile2=/c\nStale=1\n")
put("settings_file", "own_section.conf",
    "\ufeff[FileHistory]\nCount=1\nMaxCount=3\nFile0=/данные/корпус.vdlda\n\n"
    "[Vardex]\nAnalyserSlots=4\nAnalyserTimeLimit=2.5\nLastFolder=/home/user/texts\n")
put("settings_file", "not_numbers.conf", "[FileHistory]\nCount=two\nMaxCount=x\nFile0=/a\n")
