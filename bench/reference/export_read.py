#!/usr/bin/env python3
"""Times reading an HDF5 export's codes with h5py against numpy.fromfile of the same codes in a raw file.

    export_read.py EXPORT.h5 RAW.bin REPETITIONS

EXPORT.h5 is a single-frame export whose channel groups hold `codes` datasets; RAW.bin holds the same codes,
channel after channel, as little-endian int16. Each repetition reads every `codes` dataset whole with h5py
(into numpy arrays) and then the raw file with numpy.fromfile, and prints the two times in seconds on one
line. One untimed round first brings both files into the page cache. Exits with 3 when numpy or h5py is
missing, with 2 on bad arguments, with 1 when the two reads differ.
"""
import sys
import time

try:
    import h5py
    import numpy as np
except ImportError as missing:
    print(f"export_read.py: {missing}", file=sys.stderr)
    sys.exit(3)


def read_hdf5(path: str) -> list:
    """Every channel group's codes, in the file's group order."""
    with h5py.File(path, "r") as export:
        return [export[name]["codes"][()] for name in export if isinstance(export[name], h5py.Group)
                and "codes" in export[name]]


def read_raw(path: str) -> np.ndarray:
    """The raw copy's codes."""
    return np.fromfile(path, dtype="<i2")


def main(argv: list) -> int:
    """Runs the timing rounds and prints their times."""
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    h5_path, raw_path, repetitions = argv[1], argv[2], int(argv[3])
    codes = read_hdf5(h5_path)
    raw = read_raw(raw_path)
    if not np.array_equal(np.concatenate([c.ravel() for c in codes]), raw):
        print("export_read.py: the export's codes differ from the raw copy", file=sys.stderr)
        return 1
    for _ in range(repetitions):
        start = time.perf_counter()
        read_hdf5(h5_path)
        middle = time.perf_counter()
        read_raw(raw_path)
        end = time.perf_counter()
        print(f"{middle - start:.6f} {end - middle:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
