"""numpy.argsort over the topic columns of a Phi or Theta column data file
(the same matrix fastcpusort sorts): every topic column by decreasing value.
Prints the timings as key=value lines.

  numpy_argsort.py FILE FIRST_TOPIC_COLUMN FIRST_ROW
"""
import struct
import sys
import time

import numpy as np


def main(path, first_col, first_row):
    t0 = time.perf_counter()
    with open(path, "rb") as f:
        cols, rows, recsize = struct.unpack("<iii", f.read(12))
        assert recsize == 0, "column-major files only"
        widths = []
        for _ in range(cols):
            d = f.read(139)
            kind = d[0]
            size = struct.unpack("<i", d[1:5])[0]
            widths.append({1: size, 2: 4, 3: 4, 4: 8}.get(kind, 0))
    start = 12 + 139 * cols + rows * sum(widths[:first_col])
    k = cols - first_col
    m = np.fromfile(path, dtype="<f4", count=rows * k, offset=start).reshape(k, rows)[:, first_row:]
    t1 = time.perf_counter()
    neg = -m
    t2 = time.perf_counter()
    order = np.argsort(neg, axis=1)  # numpy's default (quicksort)
    t3 = time.perf_counter()
    order = np.argsort(neg, axis=1, kind="stable")  # ties in row order, as the sorter writes them
    t4 = time.perf_counter()
    print(f"rows={m.shape[1]}")
    print(f"columns={k}")
    print(f"read_seconds={t1 - t0:.3f}")
    print(f"argsort_seconds={t3 - t2:.3f}")
    print(f"argsort_stable_seconds={t4 - t3:.3f}")
    print(f"first={int(order[0][0])}")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
