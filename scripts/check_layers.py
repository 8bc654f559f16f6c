#!/usr/bin/env python3
"""Checks that the includes of src/ follow the layers of src/layers.txt.

  scripts/check_layers.py [--src DIR] [--self-test]

A file in a folder may include headers of its own folder and of the folders on
the lines above it in the layer list, never of a later line or of a sibling on
its own line; only the folders of the "qt:" line may include Qt. Every
offending include is printed as file:line with the reason, and the exit
status is 1 when there is any (2 when the layer list itself is wrong).
--self-test first runs the check on a small made-up tree with known faults
and fails unless it finds exactly those.
"""
import argparse
import os
import re
import sys
import tempfile

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# Qt's own headers: <QWidget>, <QtCore/QString>, <QtGlobal>.
QT_RE = re.compile(r"^(Qt[A-Za-z0-9]*(/|$)|Q[A-Z][A-Za-z0-9]*$)")
SOURCE_EXT = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inc")


class LayerError(Exception):
    pass


def read_layers(path):
    """(rank of each folder, folders that may include Qt) from a layer list."""
    rank, qt = {}, set()
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("qt:"):
                qt.update(line[3:].split())
                continue
            level = len(set(rank.values()))
            for folder in line.split():
                if folder in rank:
                    raise LayerError(f"{path}:{n}: {folder} is listed twice")
                rank[folder] = level
    unknown = qt - set(rank)
    if unknown:
        raise LayerError(f"{path}: the qt line names folders that are no layer: {' '.join(sorted(unknown))}")
    if not rank:
        raise LayerError(f"{path}: no layers")
    return rank, qt


def check(src):
    """The offences of the tree below src, as "file:line: reason" texts."""
    rank, qt = read_layers(os.path.join(src, "layers.txt"))
    levels = [sorted(d for d in rank if rank[d] == r) for r in sorted(set(rank.values()))]
    order = [l[0] if len(l) == 1 else "{" + ", ".join(l) + "}" for l in levels]
    offences = []
    for folder in sorted(os.listdir(src)):
        top = os.path.join(src, folder)
        if not os.path.isdir(top):
            continue
        sources = []
        for dirpath, _, files in os.walk(top):
            sources += [os.path.join(dirpath, f) for f in files if f.endswith(SOURCE_EXT)]
        if not sources:
            continue
        if folder not in rank:
            offences.append(f"{os.path.relpath(top, os.path.dirname(src))}/: a folder that is not in layers.txt")
            continue
        for path in sorted(sources):
            shown = os.path.relpath(path, os.path.dirname(src))
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    header = m.group(2).strip()
                    if QT_RE.match(header) and folder not in qt:
                        offences.append(f"{shown}:{n}: includes Qt <{header}> (Qt belongs in {' and '.join(sorted(qt))})")
                        continue
                    if "/" not in header:
                        continue
                    target = header.split("/", 1)[0]
                    if target not in rank or target == folder:
                        continue
                    if rank[target] > rank[folder]:
                        offences.append(f"{shown}:{n}: includes {header}: {target} is a layer above {folder}")
                    elif rank[target] == rank[folder]:
                        offences.append(f"{shown}:{n}: includes {header}: {target} and {folder} are siblings")
    return order, offences


def self_test():
    """Runs the check on a made-up tree; returns the mismatches."""
    files = {
        "layers.txt": "low\nmid\nleft right\n\nqt: right\n",
        "low/a.h": '#include "low/b.h"\n#include "mid/c.h"\n',          # up: fault (low/a.h:2)
        "low/b.h": "#include <vector>\n#include <QString>\n",           # Qt: fault (low/b.h:2)
        "mid/c.cpp": '#include "mid/c.h"\n#include "low/a.h"\n  #  include "left/x.h"\n',  # fault :3
        "mid/c.h": "#pragma once\n#include <QtCore/QList>\n",          # Qt: fault (mid/c.h:2)
        "left/x.h": '#include "right/y.h"\n#include "mid/c.h"\n',      # sibling: fault (left/x.h:1)
        "right/y.h": '#include <QWidget>\n#include "elsewhere/z.h"\n#include "local.h"\n',
        "other/w.cpp": "int w;\n",                                      # unlisted folder: fault
    }
    expected = ["low/a.h:2", "low/b.h:2", "mid/c.cpp:3", "mid/c.h:2", "left/x.h:1", "other/"]
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, name)), exist_ok=True)
            with open(os.path.join(src, name), "w", encoding="utf-8") as f:
                f.write(text)
        _, offences = check(src)
    found = sorted(o.split(": ", 1)[0].removeprefix("src/") for o in offences)
    return [] if found == sorted(expected) else [f"self-test: expected {sorted(expected)}, found {found}"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--src", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    ap.add_argument("--self-test", action="store_true")
    a = ap.parse_args()
    if a.self_test:
        problems = self_test()
        if problems:
            print("\n".join(problems))
            return 2
    src = os.path.normpath(a.src)
    try:
        order, offences = check(src)
    except (LayerError, OSError) as e:
        print(e)
        return 2
    for o in offences:
        print(o)
    if offences:
        print(f"{len(offences)} includes break the layers ({' < '.join(order)})")
        return 1
    print(f"layers hold: {' < '.join(order)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
