#!/usr/bin/python3
"""The attack run: damaged files through every command that reads one, absurd
numbers through every numeric option.

It runs the sample pipeline once (data/sample) for real result files, makes
some hundreds of damaged copies of them (truncations, wrong headers, huge
claimed sizes, broken column descriptors, files of the wrong kind, random
bytes, folders and missing files) and gives each to every vardex-cli command
that reads a file of that kind; then it gives absurd values to the numeric
options. For every case it records the exit status, the first error line,
the peak resident size of the command with its children, and the time.

A case fails when the command
  - crashes or aborts (a signal, or a sanitizer report on standard error),
  - runs past the time limit or past the memory limit,
  - exits with 0 on a damaged file (the few damages a file may carry and
    still be valid, such as a smaller row count, are only run for crashes),
  - refuses without a clear message: an "Error:" line that names the file
    (damage) or the option (numbers), free of library texts (std::bad_alloc,
    basic_filebuf, what():) and of raw control bytes.

  bench/attack/attack.py [--build DIR] [--work DIR] [--json OUT.json]
                         [--compare BEFORE.json] [--mem-limit-mb N] [--only damage|numbers]

--build: the build folder (its bin/ holds vardex-cli; default build/).
--compare: prints the counts by verdict beside those of an earlier run (for
the table "before / after"). Exit status 0 when no case failed.
"""

import argparse
import collections
import json
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

BAD_TEXTS = ("std::bad_alloc", "basic_filebuf", "what():", "terminate called", "Cannot write the file.",
             "St9bad_alloc", "std::length_error", "vector::_M")
SANITIZER_TEXTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")


# --- running one case ---------------------------------------------------------------------------

def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def group_pids(pgid):
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[2]) == pgid:
                pids.append(int(name))
        except (OSError, IndexError, ValueError):
            pass
    return pids


def run(cmd, env, cwd, timeout, kill_mb):
    """Runs cmd in a session of its own; returns (status, out, err, peak_mb, seconds, killed)."""
    start = time.monotonic()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        p = subprocess.Popen(cmd, stdout=out, stderr=err, stdin=subprocess.DEVNULL, env=env, cwd=cwd,
                             start_new_session=True)
        killed = None
        peak_seen = 0
        status = None
        ru = None
        tick = 0
        while True:
            pid, st, usage = os.wait4(p.pid, os.WNOHANG)
            if pid == p.pid:
                status, ru = st, usage
                break
            tick += 1
            if tick % 5 == 0:
                total = sum(rss_kb(q) for q in group_pids(p.pid))
                peak_seen = max(peak_seen, total)
                if total > kill_mb * 1024:
                    killed = "memory"
            if time.monotonic() - start > timeout:
                killed = "hang"
            if killed:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except OSError:
                    pass
                pid, status, ru = os.wait4(p.pid, 0)
                break
            time.sleep(0.01)
        p.returncode = 0  # reaped here, not by Popen
        # Children of a command that outlive it (an analyser left behind) are ended too.
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except OSError:
            pass
        out.seek(0)
        err.seek(0)
        o = out.read().decode("utf-8", "replace")
        e = err.read().decode("utf-8", "replace")
    peak = max(ru.ru_maxrss if ru else 0, peak_seen) / 1024.0
    return status, o, e, peak, time.monotonic() - start, killed


def first_error(err, names=()):
    """The command's message: its "Error:" line, or a line of a command-line refusal (which begins with the
    option, or names the file)."""
    for line in err.splitlines():
        if line.startswith("Error"):
            return line
    for line in err.splitlines():
        if line.startswith("--") or any(n and n in line for n in names):
            return line
    return ""


def verdict(case, status, err, peak, killed, mem_limit):
    if killed:
        return killed
    if any(t in err for t in SANITIZER_TEXTS):
        return "crash"
    if os.WIFSIGNALED(status):
        return "crash"
    code = os.WEXITSTATUS(status)
    if peak > mem_limit:
        return "memory"
    if code == 0:
        return "accepted"
    msg = first_error(err, case["names"])
    if not msg or any(t in err for t in BAD_TEXTS) or "\x1b" in err or re.search(r"[0-9]{40}", msg):
        return "unclear"
    names = case["names"]
    if names and not any(n in msg for n in names):
        return "unclear"
    return "refused"


def failed(case, v):
    if v in ("crash", "hang", "memory", "unclear"):
        return True
    if v == "accepted" and case["expect"] == "refuse":
        return True
    return False


# --- the column data file format -----------------------------------------------------------------

def header(data):
    return struct.unpack_from("<iii", data, 0)


def with_header(data, cols=None, rows=None, rec=None):
    c, r, s = header(data)
    return struct.pack("<iii", c if cols is None else cols, r if rows is None else rows,
                       s if rec is None else rec) + data[12:]


def descriptor_end(data):
    return 12 + 139 * header(data)[0]


def set_descriptor(data, col, type_=None, size=None, name_len=None):
    b = bytearray(data)
    at = 12 + 139 * col
    if type_ is not None:
        b[at] = type_ & 0xFF
    if size is not None:
        struct.pack_into("<i", b, at + 1, size)
    if name_len is not None:
        b[at + 9] = name_len & 0xFF
    return bytes(b)


def first_numeric_cell(data):
    """Offset of row 0 of the first float column (column-major), or None."""
    cols, rows, _ = header(data)
    off = 12 + 139 * cols
    for c in range(cols):
        t = data[12 + 139 * c]
        w = struct.unpack_from("<i", data, 12 + 139 * c + 1)[0]
        if t == 3:
            return off
        off += rows * (w if t == 1 else (8 if t == 4 else 4))
    return None


# The damages every reader gets; the others go to the first reader of each kind only.
CORE_DAMAGES = {"empty", "header-only", "cut-in-descriptors", "cut-48pct", "cut-last-byte", "rows-2e9",
                "rows-plus-one", "descriptor-type-9", "random-bytes", "folder", "nan-cells", "garbled-cell"}


def column_damages(data, rnd):
    """(name, bytes or marker, expect) for one column data file."""
    size = len(data)
    cols, rows, _ = header(data)
    d = descriptor_end(data)
    out = [
        ("empty", b"", "refuse"),
        ("cut-in-header", data[:6], "refuse"),
        ("header-only", data[:12], "refuse"),
        ("cut-in-descriptors", data[:d - 1], "refuse"),
        ("descriptors-only", data[:d], "refuse" if rows > 0 else "any"),
        ("cut-10pct", data[:d + (size - d) // 10], "refuse"),
        ("cut-48pct", data[:d + (size - d) * 48 // 100], "refuse"),
        ("cut-90pct", data[:d + (size - d) * 9 // 10], "refuse"),
        ("cut-last-byte", data[:-1], "refuse"),
        ("rows-2^31-1", with_header(data, rows=0x7FFFFFFF), "refuse"),
        ("rows-2e9", with_header(data, rows=2000000000), "refuse"),
        ("rows-doubled", with_header(data, rows=rows * 2), "refuse"),
        ("rows-plus-one", with_header(data, rows=rows + 1), "refuse"),
        ("rows-negative", with_header(data, rows=-1), "refuse"),
        ("rows-minus-one", with_header(data, rows=max(rows - 1, 0)), "any"),
        ("cols-2^31-1", with_header(data, cols=0x7FFFFFFF), "refuse"),
        ("cols-plus-one", with_header(data, cols=cols + 1), "refuse"),
        ("cols-zero", with_header(data, cols=0), "refuse"),
        ("recsize-4096", with_header(data, rec=4096), "refuse"),
        ("recsize-minus-one", with_header(data, rec=-1), "refuse"),
        ("descriptor-type-9", set_descriptor(data, 0, type_=9), "refuse"),
        ("descriptor-width-huge", set_descriptor(data, 0, size=0x7FFFFFFF), "refuse"),
        ("descriptor-name-200", set_descriptor(data, 0, name_len=200), "refuse"),
        ("random-bytes", bytes(rnd.getrandbits(8) for _ in range(size)), "refuse"),
        ("zeros", bytes(size), "refuse"),
        ("text", b"Topic 1;Topic 2;\r\n\"word:0,5\";\"other:0,25\";\r\n" * 50, "refuse"),
        ("folder", "<folder>", "refuse"),
        ("missing", "<missing>", "refuse"),
    ]
    cell = first_numeric_cell(data)
    if cell is not None:
        b = bytearray(data)
        struct.pack_into("<f", b, cell, float("nan"))
        struct.pack_into("<f", b, cell + 4, float("inf"))
        out.append(("nan-cells", bytes(b), "any"))
    else:
        # A text cell without its colon and with control bytes.
        b = bytearray(data)
        b[d:d + 12] = b"\x1b[31mno-colon"[:12]
        out.append(("garbled-cell", bytes(b), "any"))
    return out


# --- the cases ------------------------------------------------------------------------------------

def sample_outputs(cli, work, env):
    out = os.path.join(work, "sample")
    if not os.path.exists(os.path.join(out, "vd_theta_sort_4.bin")):
        cmd = [cli, "pipeline", "--folder", os.path.join(ROOT, "data", "sample"), "--out-dir", out, "--seed", "1",
               "--no-stability", "--hdp-iters", "5", "--iters", "200", "--threads", "2"]
        r = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
        if r.returncode != 0:
            sys.exit("the sample pipeline failed:\n" + r.stderr.decode("utf-8", "replace"))
    files = {
        "phi": "corpus_clean_phi.bin",
        "theta": "corpus_clean_theta.bin",
        "sphi": "vd_phi_sort_3.bin",
        "stheta": "vd_theta_sort_4.bin",
        "freq": "freq_calc.bin",
        "sdict": "sentiment_dict.bin",
        "corpus": "corpus_clean.vdlda",
        "ldac": "corpus_clean.ldac",
        "project": "project.vdproj",
    }
    good = {k: os.path.join(out, v) for k, v in files.items()}
    good["map"] = os.path.join(ROOT, "data", "sample", "map", "regions.dbf")
    good["match"] = os.path.join(ROOT, "data", "sample", "map", "regions_match.dbf")
    lists = os.path.join(work, "lists")
    os.makedirs(lists, exist_ok=True)
    good["topics"] = os.path.join(lists, "topics.txt")
    good["words"] = os.path.join(lists, "words.txt")
    with open(good["topics"], "w") as f:
        f.write("1\n2\n")
    with open(good["words"], "w") as f:
        f.write("market\nрынок\n")
    return good


# Commands that read a file of each kind; {F} the damaged file, {W} a fresh scratch folder, {x} a good
# file of kind x. Commands that change their file in place get a copy (inplace=True).
READERS = {
    "phi": [
        ("sort-0", ["sort", "--task", "0", "{F}", "{W}/out.bin"], False),
        ("table-info", ["table", "info", "{F}"], False),
        ("table-export", ["table", "export", "{F}", "{W}/out.csv"], False),
        ("export-0", ["export-results", "--mode", "0", "{F}", "{W}/out.csv"], False),
        ("phi-share", ["phi-share", "{F}"], False),
        ("topics", ["topics", "{F}"], False),
        ("overview", ["overview", "{F}", "{theta}", "{corpus}", "--out-dir", "{W}/ov"], False),
    ],
    "theta": [
        ("sort-1", ["sort", "--task", "1", "{F}", "{W}/out.bin"], False),
        ("export-5", ["export-results", "--mode", "5", "{F}", "{W}/out.csv", "--corpus", "{corpus}"], False),
        ("export--1", ["export-results", "--mode", "-1", "{F}", "{W}/out.csv", "--corpus", "{corpus}"], False),
        ("map-export", ["map-export", "{F}", "{W}/map.dbf", "--topic", "1", "--docs", "10", "--region-field", "2"],
         False),
        ("overview", ["overview", "{phi}", "{F}", "{corpus}", "--out-dir", "{W}/ov"], False),
    ],
    "sphi": [
        ("export-4", ["export-results", "--mode", "4", "{F}", "{W}/out.csv"], False),
        ("sentiment-words", ["sentiment", "words", "{F}", "--dict", "{sdict}"], True),
        ("word-distances", ["word-distances", "{corpus}", "--phi-sorted", "{F}", "--theta-sorted", "{stheta}",
                            "--topic", "1", "--words", "10", "--docs", "10", "--out-dir", "{W}/wd"], False),
        ("timeline-words", ["timeline", "{F}", "--words"], False),
    ],
    "stheta": [
        ("export-1", ["export-results", "--mode", "1", "{F}", "{W}/out.csv", "--corpus", "{corpus}"], False),
        ("export-3", ["export-results", "--mode", "3", "{F}", "{W}/out.csv"], False),
        ("sentiment-docs", ["sentiment", "docs", "{F}", "--dict", "{sdict}", "--corpus", "{corpus}"], True),
        ("timeline", ["timeline", "{F}", "--corpus", "{corpus}", "--date-field", "1"], False),
        ("word-distances", ["word-distances", "{corpus}", "--phi-sorted", "{sphi}", "--theta-sorted", "{F}",
                            "--topic", "1", "--words", "10", "--docs", "10", "--out-dir", "{W}/wd"], False),
        ("words-docs", ["words-docs", "{F}", "{corpus}", "{topics}", "{words}", "{W}/out.csv"], False),
    ],
    "freq": [
        ("sort-2", ["sort", "--task", "2", "{F}", "{W}/out.bin"], False),
        ("select-words", ["select-words", "{F}", "--low", "1", "--up", "100"], False),
    ],
    "sdict": [
        ("sentiment-words", ["sentiment", "words", "{sphi}", "--dict", "{F}"], "sphi"),
    ],
}

# Kinds a typed reader must refuse when it expects another one (the table commands take any kind).
WRONG_KINDS = {
    "phi": ["theta", "sphi"],
    "theta": ["phi", "stheta"],
    "sphi": ["phi", "stheta"],
    "stheta": ["theta", "sphi"],
    "freq": ["phi", "sphi"],
    "sdict": ["phi", "sphi"],
}
ANY_KIND = {"table-info", "table-export"}

# Readers of the other formats (regression: they already refused damage).
OTHER_READERS = {
    "corpus": [
        ("corpus-info", ["corpus", "info", "{F}"]),
        ("view", ["view", "{F}", "--rows", "5"]),
        ("export-ldac", ["export-ldac", "{F}", "{W}/out.ldac"]),
    ],
    "ldac": [
        ("hdp", ["hdp", "{F}", "{W}", "--max-iter", "3", "--seed", "1"]),
    ],
    "map": [
        ("map-export", ["map-export", "{theta}", "{F}", "--topic", "1", "--docs", "10", "--region-field", "2"]),
    ],
    "match": [
        ("map-export-match", ["map-export", "{theta}", "{W}/map.dbf", "--topic", "1", "--docs", "10",
                              "--region-field", "2", "--match", "{F}"]),
    ],
}


def other_damages(data, rnd, text_end):
    """Damages of the other formats; text_end: the last byte ends the file's text (a line end, the dBASE end
    mark), so a file without it is still whole."""
    size = len(data)
    return [
        ("empty", b"", "refuse"),
        ("cut-8", data[:8], "refuse"),
        ("cut-half", data[:size // 2], "refuse"),
        ("cut-last-byte", data[:-1], "any" if text_end else "refuse"),
        ("random-bytes", bytes(rnd.getrandbits(8) for _ in range(min(size, 65536))), "refuse"),
        ("zeros", bytes(min(size, 65536)), "refuse"),
        ("folder", "<folder>", "refuse"),
        ("missing", "<missing>", "refuse"),
    ]


def damage_cases(good, work, rnd):
    dmg = os.path.join(work, "damaged")
    os.makedirs(dmg, exist_ok=True)
    cases = []

    def place(kind, name, content):
        path = os.path.join(dmg, "%s.%s%s" % (kind, name, os.path.splitext(good[kind])[1]))
        if content == "<folder>":
            os.makedirs(path, exist_ok=True)
        elif content != "<missing>":
            with open(path, "wb") as f:
                f.write(content)
        return path

    for kind, readers in READERS.items():
        with open(good[kind], "rb") as f:
            data = f.read()
        damaged = [(n, place(kind, n, c), e) for n, c, e in column_damages(data, rnd)]
        for n, (cname, args, inplace) in enumerate(readers):
            for dname, path, expect in damaged:
                if n > 0 and dname not in CORE_DAMAGES:
                    continue
                cases.append(dict(group="damage", kind=kind, damage=dname, command=cname, args=args, file=path,
                                  inplace=inplace, expect=expect))
            if cname in ANY_KIND:
                continue
            for other in WRONG_KINDS[kind]:
                cases.append(dict(group="damage", kind=kind, damage="wrong-kind-" + other, command=cname, args=args,
                                  file=good[other], inplace=inplace, expect="refuse"))
    for kind, readers in OTHER_READERS.items():
        with open(good[kind], "rb") as f:
            data = f.read()
        damaged = [(n, place(kind, n, c), e) for n, c, e in other_damages(data, rnd, data[-1:] in (b"\n", b"\x1a"))]
        for cname, args in readers:
            for dname, path, expect in damaged:
                cases.append(dict(group="damage", kind=kind, damage=dname, command=cname, args=args, file=path,
                                  inplace=kind == "map", expect=expect))
    return cases


HUGE = "9" * 300
# Snapshot files an HDP run may keep (files "iter@NNNNN.*" in its folder) before the case counts as runaway.
MAX_SNAPSHOTS = 200
# (command, arguments, the option named in the message, expect): "refuse" or "any" (a clamp may run).
NUMBER_CASES = [
    # threads
    ("lda-engine", ["lda-engine", "{corpus}", "--iters", "2", "--threads", "100000"], "--threads", "any"),
    ("lda-engine", ["lda-engine", "{corpus}", "--iters", "2", "--threads", "-1"], "--threads", "refuse"),
    ("lda-engine", ["lda-engine", "{corpus}", "--iters", "2", "--threads", "2147483648"], "--threads", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--threads", "100000"], "--threads", "any"),
    ("pipeline", ["pipeline", "--folder", "{sample}", "--out-dir", "{W}/p", "--iters", "2", "--hdp-iters", "0",
                  "--no-stability", "--threads", "100000"], "--threads", "any"),
    ("stopwords", ["stopwords", "{corpus}", "{W}/o.vdlda", "--list", "{words}", "--threads", "100000"], "--threads",
     "any"),
    ("vocab", ["vocab", "{corpus}", "--out", "{W}/o.vdlda", "--threads", "100000"], "--threads", "any"),
    ("words-docs", ["words-docs", "{stheta}", "{corpus}", "{topics}", "{words}", "{W}/o.csv", "--threads", "100000"],
     "--threads", "any"),
    ("compare", ["compare", "{csv_a}", "{csv_a}", "--out-dir", "{W}/c", "--threads", "100000"], "--threads", "any"),
    ("export-table", ["export-table", "lemmatized", "{corpus}", "{W}/o.csv", "--threads", "100000"], "--threads",
     "refuse"),
    # topics and iterations
    ("lda-engine", ["lda-engine", "{corpus}", "--topics", "0"], "--topics", "refuse"),
    ("lda-engine", ["lda-engine", "{corpus}", "--topics", "-5"], "--topics", "refuse"),
    ("lda-engine", ["lda-engine", "{corpus}", "--iters", "-1"], "--iters", "refuse"),
    ("lda-engine", ["lda-engine", "{corpus}", "--iters", "2", "--alpha", "-1"], "--alpha", "refuse"),
    ("lda-engine", ["lda-engine", "{corpus}", "--iters", "2", "--alpha", "nan"], "--alpha", "refuse"),
    ("lda-engine", ["lda-engine", "{corpus}", "--iters", "2", "--beta", "inf"], "--beta", "refuse"),
    ("lda-engine", ["lda-engine", "{corpus}", "--iters", "2", "--top", "0"], "--top", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--topics", "0"], "--topics", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--topics", "-5"], "--topics", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--topics", "1000000000"], "--topics", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "-1"], "--iters", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--savestep", "-1"], "--savestep", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--alpha", "-1"], "--alpha", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--beta", "0"], "--beta", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--alpha", HUGE], "--alpha", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--sweep-topics", "10:1:0"], "--sweep-topics", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--sweep-topics", "1:100000000:1"], "--sweep-topics", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--sweep-topics", "5:10:-1"], "--sweep-topics", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--sweep-alpha", "0.1:0.5:0"], "--sweep-alpha", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--sweep-beta", "0.1:0.2:0.0000001"], "--sweep-beta", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--top", "0"], "--top", "refuse"),
    ("lda", ["lda", "{corpus_copy}", "--iters", "2", "--seed", "-1"], "--seed", "refuse"),
    ("artm", ["artm", "{corpus_copy}", "--topics", "0"], "--topics", "refuse"),
    ("artm", ["artm", "{corpus_copy}", "--iters", "-1"], "--iters", "refuse"),
    ("artm", ["artm", "{corpus_copy}", "--iters", "2", "--savestep", "-1"], "--savestep", "refuse"),
    ("artm", ["artm", "{corpus_copy}", "--iters", "2", "--threads", "100000"], "--threads", "refuse"),
    ("artm", ["artm", "{corpus_copy}", "--iters", "2", "--sweep-to", "-3", "--sweep-step", "1"], "--sweep-to",
     "refuse"),
    ("pipeline", ["pipeline", "--folder", "{sample}", "--out-dir", "{W}/p", "--topics", "0"], "--topics", "refuse"),
    ("pipeline", ["pipeline", "--folder", "{sample}", "--out-dir", "{W}/p", "--iters", "-1"], "--iters", "refuse"),
    ("pipeline", ["pipeline", "--folder", "{sample}", "--out-dir", "{W}/p", "--hdp-iters", "-1"], "--hdp-iters",
     "refuse"),
    ("pipeline", ["pipeline", "--folder", "{sample}", "--out-dir", "{W}/p", "--top-words", "0"], "--top-words",
     "refuse"),
    ("pipeline", ["pipeline", "--folder", "{sample}", "--out-dir", "{W}/p", "--iters", "2", "--map", "{map}",
                  "--map-topic", "99"], "--map-topic", "refuse"),
    ("pipeline", ["pipeline", "--folder", "{sample}", "--out-dir", "{W}/p", "--iters", "2", "--map", "{map}",
                  "--map-docs", "0"], "--map-docs", "refuse"),
    ("pipeline", ["pipeline", "--folder", "{sample}", "--out-dir", "{W}/p", "--alpha", "-1"], "--alpha", "refuse"),
    # HDP
    ("hdp", ["hdp", "{ldac}", "{W}", "--max-iter", "2", "--eta", "-1"], "--eta", "refuse"),
    ("hdp", ["hdp", "{ldac}", "{W}", "--max-iter", "2", "--gamma", "0"], "--gamma", "refuse"),
    ("hdp", ["hdp", "{ldac}", "{W}", "--max-iter", "2", "--alpha", "-1"], "--alpha", "refuse"),
    ("hdp", ["hdp", "{ldac}", "{W}", "--max-iter", "2", "--gamma-a", "nan"], "--gamma-a", "refuse"),
    ("hdp", ["hdp", "{ldac}", "{W}", "--max-iter", "-5"], "--max-iter", "refuse"),
    ("hdp", ["hdp", "{ldac}", "{W}", "--max-iter", "2", "--max-time", "-7"], "--max-time", "refuse"),
    ("hdp", ["hdp", "{ldac}", "{W}", "--max-iter", "2", "--seed", "-1"], "--seed", "refuse"),
    ("hdp", ["hdp", "{ldac}", "{W}", "--max-iter", "2000000000", "--save-step", "1", "--max-time", "8"], "--save-step",
     "any"),
    # viewer
    ("view", ["view", "{corpus}", "--rows", "20000000"], "--rows", "any"),
    ("view", ["view", "{corpus}", "--rows", "0"], "--rows", "refuse"),
    ("view", ["view", "{corpus}", "--from", "-1"], "--from", "refuse"),
    ("view", ["view", "{corpus}", "--from", "99999999999"], "--from", "refuse"),
    # word distances
    ("word-distances", ["word-distances", "{corpus}", "--phi-sorted", "{sphi}", "--theta-sorted", "{stheta}", "--topic",
                        "0", "--words", "10", "--docs", "10", "--out-dir", "{W}/wd"], "--topic", "refuse"),
    ("word-distances", ["word-distances", "{corpus}", "--phi-sorted", "{sphi}", "--theta-sorted", "{stheta}", "--topic",
                        "1000", "--words", "10", "--docs", "10", "--out-dir", "{W}/wd"], "--topic", "refuse"),
    ("word-distances", ["word-distances", "{corpus}", "--phi-sorted", "{sphi}", "--theta-sorted", "{stheta}", "--topic",
                        "1", "--words", "10", "--docs", "-5", "--out-dir", "{W}/wd"], "--docs", "refuse"),
    ("word-distances", ["word-distances", "{corpus}", "--phi-sorted", "{sphi}", "--theta-sorted", "{stheta}", "--topic",
                        "1", "--words", "10", "--docs", "10", "--max-dist", "-1", "--out-dir", "{W}/wd"], "--max-dist",
     "refuse"),
    ("word-distances", ["word-distances", "{corpus}", "--phi-sorted", "{sphi}", "--theta-sorted", "{stheta}", "--topic",
                        "1", "--words", "-1", "--docs", "10", "--out-dir", "{W}/wd"], "--words", "refuse"),
    ("word-distances", ["word-distances", "{corpus}", "--phi-sorted", "{sphi}", "--theta-sorted", "{stheta}", "--topic",
                        "1", "--words", "10", "--docs", "100000000", "--out-dir", "{W}/wd"], "--docs", "any"),
    # words-docs
    ("words-docs", ["words-docs", "{stheta}", "{corpus}", "{topics_0}", "{words}", "{W}/o.csv"], "topic", "refuse"),
    ("words-docs", ["words-docs", "{stheta}", "{corpus}", "{topics_neg}", "{words}", "{W}/o.csv"], "topic", "refuse"),
    ("words-docs", ["words-docs", "{stheta}", "{corpus}", "{topics_big}", "{words}", "{W}/o.csv"], "topic", "refuse"),
    ("words-docs", ["words-docs", "{stheta}", "{corpus}", "{topics}", "{words}", "{W}/o.csv", "--rows", "-5"], "--rows",
     "refuse"),
    # exports
    ("export-results", ["export-results", "--mode", "3", "{stheta}", "{W}/o.csv", "--rows", "-5"], "--rows", "refuse"),
    ("export-results", ["export-results", "--mode", "3", "{stheta}", "{W}/o.csv", "--rows", "99999999999"], "--rows",
     "refuse"),
    ("export-results", ["export-results", "--mode", "0", "{phi}", "{W}/o.csv", "--bound", "nan"], "--bound", "refuse"),
    ("export-results", ["export-results", "--mode", "7", "{phi}", "{W}/o.csv"], "--mode", "refuse"),
    ("export-results", ["export-results", "--mode", "3", "{stheta}", "{W}/o.csv", "--rows", HUGE], "--rows", "refuse"),
    # map export
    ("map-export", ["map-export", "{theta}", "{W}/map.dbf", "--topic", "0", "--docs", "10", "--region-field", "2"],
     "--topic", "refuse"),
    ("map-export", ["map-export", "{theta}", "{W}/map.dbf", "--topic", "1000", "--docs", "10", "--region-field", "2"],
     "--topic", "refuse"),
    ("map-export", ["map-export", "{theta}", "{W}/map.dbf", "--topic", "1", "--docs", "-5", "--region-field", "2"],
     "--docs", "refuse"),
    ("map-export", ["map-export", "{theta}", "{W}/map.dbf", "--topic", HUGE, "--docs", "10", "--region-field", "2"],
     "--topic", "refuse"),
    ("map-export", ["map-export", "{theta}", "{W}/map.dbf", "--topic", "1", "--docs", "10", "--region-field", "21"],
     "--region-field", "refuse"),
    # timelines
    ("timeline", ["timeline", "{stheta}", "--corpus", "{corpus}", "--topic", "0"], "--topic", "refuse"),
    ("timeline", ["timeline", "{stheta}", "--corpus", "{corpus}", "--topic", "1000"], "--topic", "refuse"),
    ("timeline", ["timeline", "{stheta}", "--corpus", "{corpus}", "--count", "-5"], "--count", "refuse"),
    ("timeline", ["timeline", "{stheta}", "--corpus", "{corpus}", "--count", "2147483647"], "--count", "any"),
    ("timeline", ["timeline", "{stheta}", "--corpus", "{corpus}", "--date-field", "21"], "--date-field", "refuse"),
    # the rest
    ("sort", ["sort", "--task", "3", "{phi}", "{W}/o.bin"], "--task", "refuse"),
    ("import", ["import", "--folder", "{sample}", "--out", "{W}/o.vdlda", "--slots", "0"], "--slots", "refuse"),
    ("import", ["import", "--folder", "{sample}", "--out", "{W}/o.vdlda", "--slots", "100000"], "--slots", "any"),
    ("import", ["import", "--folder", "{sample}", "--out", "{W}/o.vdlda", "--time-limit", "-1"], "--time-limit",
     "refuse"),
    ("import", ["import", "--folder", "{sample}", "--out", "{W}/o.vdlda", "--time-limit", "1e308"], "--time-limit",
     "any"),
    ("compare", ["compare", "{csv_a}", "{csv_a}", "--out-dir", "{W}/c", "--jaccard-depth", "0"], "--jaccard-depth",
     "refuse"),
    ("overview", ["overview", "{phi}", "{theta}", "{corpus}", "--out-dir", "{W}/ov", "--lambda", "2"], "--lambda",
     "refuse"),
    ("overview", ["overview", "{phi}", "{theta}", "{corpus}", "--out-dir", "{W}/ov", "--width", "100000"], "--width",
     "refuse"),
    ("filter-short", ["filter-short", "{corpus_copy}", "--threshold", "-1"], "--threshold", "refuse"),
    ("export-ldac", ["export-ldac", "{corpus}", "{W}/o.ldac", "--threshold", "-1"], "--threshold", "refuse"),
    ("select-words", ["select-words", "{freq}", "--low", "abc", "--up", "5"], "--low", "refuse"),
    ("topics", ["topics", "{phi}", "--words", "0"], "--words", "refuse"),
    ("topics", ["topics", "{phi_copy}", "--label", "99=x"], "--label", "refuse"),
    ("repair", ["repair", "dates", "{corpus}", "{W}/o.vdlda", "--field", "0"], "--field", "refuse"),
    ("artm-dicts", ["artm-dicts", "{corpus_copy}", "{W}/o.dwdict", "--fields", "0,21"], "--fields", "refuse"),
]


def number_cases(good, work):
    lists = os.path.join(work, "lists")
    for name, text in (("topics_0", "0\n"), ("topics_neg", "-5\n"), ("topics_big", "99999\n")):
        good[name] = os.path.join(lists, name + ".txt")
        with open(good[name], "w") as f:
            f.write(text)
    good["sample"] = os.path.join(ROOT, "data", "sample")
    good["csv_a"] = os.path.join(lists, "a.csv")
    with open(good["csv_a"], "w") as f:
        # in the regional format of the runs (VARDEX_LOCALE=en_US)
        f.write("word;Topic 1;Topic 2\nmarket;0.5;0.1\nprice;0.3;0.2\nsea;0.2;0.7\n")
    cases = []
    for cname, args, option, expect in NUMBER_CASES:
        cases.append(dict(group="numbers", kind="number", damage=" ".join(a for a in args if a.startswith("--"))[:60],
                          command=cname, args=args, file=None, inplace=False, expect=expect, option=option))
    return cases


def expand(case, good, scratch):
    copies = {}

    def copy_of(kind):
        if kind not in copies:
            src = good[kind]
            dst = os.path.join(scratch, "copy_" + os.path.basename(src))
            shutil.copyfile(src, dst)
            copies[kind] = dst
        return copies[kind]

    f = case["file"]
    if f and case["inplace"] is True and os.path.isfile(f):
        dst = os.path.join(scratch, os.path.basename(f))
        shutil.copyfile(f, dst)
        f = dst
    args = []
    for a in case["args"]:
        a = a.replace("{F}", f or "").replace("{W}", scratch)
        for key in ("corpus_copy", "phi_copy"):
            if "{%s}" % key in a:
                a = a.replace("{%s}" % key, copy_of(key[:-5]))
        for key, path in good.items():
            token = "{%s}" % key
            if token in a:
                a = a.replace(token, copy_of(key) if (case["inplace"] == key) else path)
        args.append(a)
    # map-export writes MAP in place: a fresh copy in the scratch folder.
    if os.path.join(scratch, "map.dbf") in args or any(a.endswith("/map.dbf") for a in args):
        base = os.path.splitext(good["map"])[0]
        for ext in (".dbf", ".shp", ".shx", ".cpg"):
            if os.path.exists(base + ext):
                shutil.copyfile(base + ext, os.path.join(scratch, "map" + ext))
    names = []
    if case["group"] == "damage":
        names = [f, os.path.basename(f)] if f else []
        if case["damage"].startswith("wrong-kind"):
            names = [f, os.path.basename(f)]
    else:
        names = [case["option"]]
    return args, names


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--work", default=None)
    ap.add_argument("--json", default=None)
    ap.add_argument("--tsv", default=None)
    ap.add_argument("--compare", default=None)
    ap.add_argument("--mem-limit-mb", type=float, default=300.0)
    ap.add_argument("--kill-mb", type=float, default=3000.0, help="memory at which a case is ended")
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--only", choices=("damage", "numbers"), default=None)
    opts = ap.parse_args()

    opts.build = os.path.abspath(opts.build)
    cli = os.path.join(opts.build, "bin", "vardex-cli")
    if not os.access(cli, os.X_OK):
        sys.exit("no vardex-cli in " + opts.build + "/bin")
    work = opts.work or tempfile.mkdtemp(prefix="vardex-attack-")
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env.setdefault("VARDEX_DATA_DIR", os.path.join(ROOT, "data"))
    env["VARDEX_LOCALE"] = env.get("VARDEX_LOCALE", "en_US")
    env["VARDEX_WORK_DIR"] = os.path.join(work, "workdir")
    os.makedirs(env["VARDEX_WORK_DIR"], exist_ok=True)
    rnd = random.Random(34)

    good = sample_outputs(cli, work, env)
    cases = []
    if opts.only != "numbers":
        cases += damage_cases(good, work, rnd)
    if opts.only != "damage":
        cases += number_cases(good, work)

    results = []
    scratch_root = os.path.join(work, "scratch")
    for i, case in enumerate(cases):
        scratch = os.path.join(scratch_root, str(i))
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
        args, names = expand(case, good, scratch)
        case = dict(case, names=names)
        status, out, err, peak, secs, killed = run([cli] + args, env, scratch, opts.timeout, opts.kill_mb)
        v = verdict(case, status, err, peak, killed, opts.mem_limit_mb)
        snapshots = sum(1 for n in os.listdir(scratch) if n.startswith("iter@") and n.endswith(".info")) if os.path.isdir(scratch) else 0
        if snapshots > MAX_SNAPSHOTS:
            v = "memory"
            err = "Error: %d snapshots kept\n" % snapshots + err
        code = ("signal %d" % os.WTERMSIG(status)) if os.WIFSIGNALED(status) else str(os.WEXITSTATUS(status))
        r = dict(id=i, group=case["group"], kind=case["kind"], damage=case["damage"], command=case["command"],
                 expect=case["expect"], verdict=v, failed=failed(case, v), exit=code, peak_mb=round(peak, 1),
                 seconds=round(secs, 2), message=first_error(err, names)[:300], args=args)
        results.append(r)
        shutil.rmtree(scratch, ignore_errors=True)
        if r["failed"]:
            print("FAIL %-7s %-6s %-24s %-16s exit %-9s %7.1f MB  %s" % (
                v, case["kind"], case["damage"][:24], case["command"], code, peak, r["message"][:120]), flush=True)

    if opts.json:
        with open(opts.json, "w") as f:
            json.dump(results, f, ensure_ascii=False, indent=1)
    if opts.tsv:
        with open(opts.tsv, "w") as f:
            f.write("id\tgroup\tkind\tdamage\tcommand\texpect\tverdict\tfailed\texit\tpeak_mb\tseconds\tmessage\n")
            for r in results:
                f.write("\t".join(str(r[k]).replace("\t", " ") for k in (
                    "id", "group", "kind", "damage", "command", "expect", "verdict", "failed", "exit", "peak_mb",
                    "seconds", "message")) + "\n")
    print_summary(results, opts.compare)
    return 1 if any(r["failed"] for r in results) else 0


def counts(results):
    c = collections.Counter()
    for r in results:
        c[(r["group"], r["verdict"])] += 1
        c[(r["group"], "failed" if r["failed"] else "passed")] += 1
        c[(r["group"], "cases")] += 1
    return c


def print_summary(results, compare):
    now = counts(results)
    before = None
    if compare:
        with open(compare) as f:
            before = counts(json.load(f))
    rows = ["cases", "refused", "accepted", "unclear", "crash", "hang", "memory", "passed", "failed"]
    print()
    print("| group | verdict | %s" % ("before | after |" if before else "count |"))
    print("|---|---|---|%s" % ("---|" if before else ""))
    for group in ("damage", "numbers"):
        for v in rows:
            if before:
                print("| %s | %s | %d | %d |" % (group, v, before[(group, v)], now[(group, v)]))
            else:
                print("| %s | %s | %d |" % (group, v, now[(group, v)]))
    peak = max((r["peak_mb"] for r in results), default=0)
    print("\nLargest peak resident size: %.1f MB; slowest case: %.1f s" % (
        peak, max((r["seconds"] for r in results), default=0)))
    by_kind = collections.Counter((r["kind"], r["failed"]) for r in results)
    kinds = sorted({r["kind"] for r in results})
    print("\n| kind | cases | failed |\n|---|---|---|")
    for k in kinds:
        print("| %s | %d | %d |" % (k, by_kind[(k, False)] + by_kind[(k, True)], by_kind[(k, True)]))


if __name__ == "__main__":
    sys.exit(main())
