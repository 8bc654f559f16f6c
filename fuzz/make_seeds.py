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

# Corpus files: header, documents (original text, lemmatized text, metadata
# block), index, bag-of-words section and word map.
def meta_block(fields):
    fields = [f.encode("cp1251") for f in fields] + [b""] * (21 - len(fields))
    return struct.pack("<21i", *[len(f) for f in fields]) + b"".join(fields)


def word_record(word, freq, v2=False):
    b = word.encode("cp1251")
    rec = struct.pack("<Ii57s", zlib.crc32(b) & 0xFFFFFFFF, freq, bytes([len(b)]) + b)
    if v2:
        return rec + b"\0" * 3
    return rec + b"\0" * 7 + struct.pack("<d", 0.5) + b"\xff" * 16


def corpus_file(docs, words, signature=b"Vardexv3", bag=True, v2=False):
    area, index = b"", b""
    for docid, orig, lem, meta in docs:
        o, l, m = orig.encode("cp1251"), lem.encode("cp1251"), meta_block(meta) if meta else b""
        at = 16 + len(area)
        index += struct.pack("<iiqiqiq", docid, len(o), at, len(l), at + len(o), len(m), at + len(o) + len(l))
        area += o + l + m
    index_at = 16 + len(area)
    body = area + struct.pack("<i", len(index)) + index
    if bag:
        ids = {w: zlib.crc32(w.encode("cp1251")) & 0xFFFFFFFF for w, _ in words}
        body += struct.pack("<ii", 0, len(docs))
        for docid, _, lem, _ in docs:
            toks = [ids[t.strip("{}")] for t in lem.split() if t.strip("{}") in ids]
            body += struct.pack("<ii", docid, len(toks)) + struct.pack("<%dI" % len(toks), *toks)
        body += struct.pack("<i", len(words)) + b"".join(word_record(w, f, v2) for w, f in words)
    return signature + struct.pack("<q", index_at) + body


docs = [(0, "Мама мыла раму.", "мама мыть рама", ["Сергей77", "12.12.2023", "Казань"]),
        (1, "The cat sat.", "the cat sit", ["alex", "01.01.2024"]),
        (2, "", "{00000}", None)]
words = [("мама", 1), ("мыть", 1), ("рама", 1), ("the", 1), ("cat", 1), ("sit", 1)]
v3 = corpus_file(docs, words)
put("corpus_file", "three_docs.vdlda", v3)
put("corpus_file", "before_vocabulary.vdlda", corpus_file(docs, words, bag=False))
put("corpus_file", "previous_version.vdlda", corpus_file(docs, words, b"Vardexv2", v2=True))
put("corpus_file", "cut_in_word_map.vdlda", v3[:-40])

# LDA-C files (and a damaged one).
put("ldac", "two_docs.ldac", "3 1:2 4:1 7:3\n2 0:1 2:5\n")
put("ldac", "empty_doc.ldac", "0\n1 3:1\r\n")
put("ldac", "damaged.ldac", "2 1:2 x:1\n")

# HDP output folder: final.info, final.counts, final.topics, the word list and
# train.log, separated by "=====" lines.
put("hdp_snapshot", "two_topics.txt",
    "eta: 0.500000\ngamma: 1.000000\nalpha: 1.000000\nsize_vocab: 4\nnum_topics: 2\n"
    "\n=====\n7\n3\n\n=====\n0 4 2 1\n0 0 1 2\n\n=====\nмама\nрама\nкот\n"
    "\n=====\ntime\titer\tnum.topics\tgamma\talpha\t\tword.count\tlikelihood\tavg.likelihood\n"
    "0\t1\t2\t\t1.00000\t1.00000\t\t10\t\t-42.000\t-4.20000\n")
put("hdp_snapshot", "short_topics.txt",
    "eta: 0.5\nsize_vocab: 3\nnum_topics: 3\n\n=====\n1\n2\n\n=====\n1 2\n\n=====\n\n=====\n0\t1\t2\n")

# CSV sources, metadata.csv and CSV document files.
sample = os.path.join(os.path.dirname(root), "..", "data", "sample")
with open(os.path.join(sample, "metadata.csv"), "rb") as f:
    put("csv_sources", "metadata.csv", b"".join(f.readlines()[:6]))
put("csv_sources", "metadata_semicolon.csv",
    "ru_001.txt;\"Иванов, И.\";2023-12-12 10:00;Казань\r\n7;anna;12/31/2023;\r\n".encode("cp1251"))
put("csv_sources", "source.csv",
    "Текст первый;автор;12.12.2023\r\n\"Текст; с \"\"кавычками\"\"\r\nи строкой\";b;c\r\nбез полей\r\n")
put("csv_sources", "documents.csv",
    '"orig one";"lem one";"author";"f1";"f2"\r\n"orig two";"lem two";"";"x"\r\n"unclosed;"y"\r\n')

# Word lists: stop words, a trash list with a byte-order mark, ethnonyms in
# Windows-1251.
stop = os.path.join(os.path.dirname(root), "..", "data", "stopwords")
for name in ("en.txt", "ru.txt"):
    with open(os.path.join(stop, name), "rb") as f:
        put("word_lists", "stopwords_" + name, f.read())
put("word_lists", "trash_bom.txt", "\ufeff&nbsp;\r\n  Читать далее  \r\n\r\nreply\n")
put("word_lists", "ethnonyms_1251.txt", "русские\r\nтатары\rбашкиры\n".encode("cp1251"))

# The analyser protocol: a text as the import feeds it and replies as the
# analysers give them.
put("analyser_protocol", "text_utf8.txt", "Мама мыла раму, а ёжик — ёлку. The cats' 3 toys!\n\x1a")
put("analyser_protocol", "text_1251.txt", "Мама мыла раму; ПРИВЕТ мир\r\n".encode("cp1251"))
put("analyser_protocol", "reply_utf8.txt", "Мама{мама} мыла{мыть|мыло} раму{рама}, а{а} ёжик{ежик??}\n")
put("analyser_protocol", "reply_1251.txt", "cats{cat} sat{sit}\nword{word|words?}\n{}\n".encode("cp1251"))

# The fixed-topic exchange CSV.
put("fixed_topics", "exported.csv",
    '"Word";"Topic 1";"Topic 2";"Topic 3";"Topic 4";"Topic 5";\r\n'
    '"word";"2";"0";"0";"0";"0";\r\n"alpha";"0";"1";"0";"0";"3";\r\n"москва";"1";"1";"1";"1";"1";\r\n')
put("fixed_topics", "bad_line.csv", "Word;T1;T2;T3;T4;T5\nword;1;2;3;4;5\n\nalpha;1;x;3;4;5\n")

# Sentiment word lists (the heads of the project's lists) and a dictionary file.
senti = os.path.join(os.path.dirname(root), "..", "data", "sentiment")
for name in ("en.csv", "ru.csv"):
    with open(os.path.join(senti, name), "rb") as f:
        put("sentiment_csv", "list_" + name, b"".join(f.readlines()[:30]))
put("sentiment_csv", "bad_score.csv", "word;CNT1;CNT2;CNT3;CNT4\nhappy;2;x;0;1\n")
sent_cols = [(2, 4, "Col_WCRC32", "Word")] + [(2, 4, "Col_CNT%d" % i, "CNT%d" % i) for i in range(1, 5)]
sent_rows = [(zlib.crc32(w.encode()) & 0x7FFFFFFF, 2, 1, 0, 1) for w in ("joy", "victory")]
put("sentiment_csv", "dictionary.bin",
    struct.pack("<iii", 5, len(sent_rows), 0) + b"".join(descriptor(*c) for c in sent_cols) +
    b"".join(cell(2, 4, r[i]) for i in range(5) for r in sent_rows))

# Solution CSVs of the comparison, and a solution data file.
put("solution_csv", "three_topics.csv",
    "Word;Topic 1;Topic 2;Topic 3\r\nмама;0.5;0.25;0\r\n\"cat\";0.125;0.5;0.001\r\n'rama';1e-5;0;0.75\r\n\r\n")
put("solution_csv", "bad_value.csv", "Word;T1\nalpha;0.5\nbeta;half\n")
sol_cols = [(2, 4, "CRC32", "CRC32"), (1, 64, "ColWord", "Word"), (3, 4, "Topic 1", "Topic 1"), (3, 4, "Topic 2", "Topic 2")]
sol_rows = [(zlib.crc32(b"cat") & 0x7FFFFFFF, "cat", 0.5, 0.25), (zlib.crc32(b"dog") & 0x7FFFFFFF, "dog", 0.125, 0.75)]
put("solution_csv", "solution_data.bin",
    struct.pack("<iii", len(sol_cols), len(sol_rows), 0) + b"".join(descriptor(*c) for c in sol_cols) +
    b"".join(cell(t, s, r[i]) for i, (t, s, _, _) in enumerate(sol_cols) for r in sol_rows))

# dBASE tables of the sample map.
mapdir = os.path.join(sample, "map")
for name in ("regions.dbf", "regions_match.dbf"):
    with open(os.path.join(mapdir, name), "rb") as f:
        put("dbf", name, f.read())
with open(os.path.join(mapdir, "regions.dbf"), "rb") as f:
    put("dbf", "regions_cut.dbf", f.read()[:700])

# Result files through the commands that read them: raw Phi, raw Theta and
# sorted files as the run controller and the sorter write them.
def column_file(columns, cells):
    """columns: (type, width, name, caption); cells[col][row] (column-major)."""
    rows = len(cells[0]) if cells else 0
    head = b"".join(descriptor(t, w, n, c) for t, w, n, c in columns)
    body = b"".join(cell(t, w, v) for (t, w, _, _), col in zip(columns, cells) for v in col)
    return struct.pack("<iii", len(columns), rows, 0) + head + body


words = ["market", "price", "sea", "ship", "рынок"]
phi_cols = [(1, 64, "Col_Word", "Word")] + [(3, 4, "Col_Topic%d" % k, "Topic %d" % k) for k in (1, 2)]
phi = column_file(phi_cols, [words, [0.1, 0.3, 0.2, 0.25, 0.15], [0.4, 0.1, 0.3, 0.1, 0.1]])
put("phi_file", "phi.bin", phi)
put("phi_file", "phi_cut.bin", phi[:-7])
put("phi_file", "phi_rows_claimed.bin", struct.pack("<iii", 3, 2000000000, 0) + phi[12:])

theta_cols = ([(1, 16, "Col_DocID", "ID"), (1, 64, "Col_OrigText", "Orig Text"), (1, 64, "Col_Nick", "Nick")] +
              [(1, 64, "Col_Field%d" % f, "Field %d" % f) for f in range(1, 21)] +
              [(3, 4, "Col_Topic%d" % k, "Topic %d" % k) for k in (1, 2)])
docs = ["", "1", "2", "3"]
theta_cells = ([docs, ["", "market price", "sea ship", "рынок"], ["", "a", "b", "c"],
                ["", "05.03.2024", "2024-04-01", "x"], ["", "Moscow", "Kazan", "Moscow"]] +
               [["", "", "", ""] for _ in range(18)] + [[0.6, 0.25, 0.5, 0.6], [0.4, 0.75, 0.5, 0.4]])
theta = column_file(theta_cols, theta_cells)
put("theta_file", "theta.bin", theta)
put("theta_file", "theta_cut.bin", theta[:len(theta) // 2])
put("theta_file", "theta_as_phi.bin", phi)

sorted_cols = [(1, 48, "Col_Topic%d" % k, "Topic %d" % k) for k in (1, 2)]
put("sorted_file", "sorted_phi.bin",
    column_file(sorted_cols, [["ship:0.7", "sea:0.5", "price:0.3"], ["market:0.7", "price:0,55", "sea:0.4"]]))
put("sorted_file", "sorted_theta.bin", column_file(sorted_cols, [["3:0.75", "2:0.5", "1:0.25"],
                                                                ["1:0.75", "2:0.5", "3:0.25"]]))
put("sorted_file", "sorted_theta_scored.bin",
    column_file(sorted_cols, [["3:0.75: 2: -1", "2:0.5: 0: 0"], ["1:0.75: 1: 0", "9999:0.5: 0: -3"]]))
put("sorted_file", "sorted_no_colon.bin", column_file(sorted_cols, [["\x1b[31mred", ":"], ["0:1e308", "-1:-0"]]))
