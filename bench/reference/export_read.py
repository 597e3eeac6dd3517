#!/usr/bin/env python3
"""Times reading an HDF5 export's codes with h5py against numpy.fromfile of the same codes in a raw file.

    export_read.py EXPORT.h5 RAW.bin REPETITIONS

EXPORT.h5 is a single-frame export whose channel groups hold `codes` datasets; RAW.bin holds the same codes,
channel after channel, as little-endian int16. Each repetition reads the codes four ways and prints the
seconds of each on one line, in this order:

  1. h5py's indexing, `group["codes"][()]`, of every channel (the export's chunked layout);
  2. h5py's `read_direct` of every channel into a new `numpy.empty` array (the same layout);
  3. h5py's indexing of the same codes in a contiguous (unchunked) copy made by h5py itself, which shows
     what the chunk layout costs over none;
  4. `numpy.fromfile` of the raw file.

h5py's indexing allocates its result zero-filled, which costs a second page fault per page of a large
array; `read_direct` into `numpy.empty` does not, as `numpy.fromfile` does not. One untimed round first
brings the files into the page cache. Exits with 3 when numpy or h5py is missing, with 2 on bad arguments,
with 1 when the reads differ.
"""
import os
import sys
import time

try:
    import h5py
    import numpy as np
except ImportError as missing:
    print(f"export_read.py: {missing}", file=sys.stderr)
    sys.exit(3)


def channel_datasets(export: "h5py.File") -> list:
    """The `codes` dataset of every channel group, in the file's group order."""
    return [export[name]["codes"] for name in export
            if isinstance(export[name], h5py.Group) and "codes" in export[name]]


def read_indexing(path: str) -> list:
    """Every channel's codes through h5py's indexing."""
    with h5py.File(path, "r") as export:
        return [codes[()] for codes in channel_datasets(export)]


def read_direct(path: str) -> list:
    """Every channel's codes through read_direct into new uninitialised arrays."""
    with h5py.File(path, "r") as export:
        arrays = []
        for codes in channel_datasets(export):
            array = np.empty(codes.shape, dtype=codes.dtype)
            codes.read_direct(array)
            arrays.append(array)
        return arrays


def contiguous_copy(source: str, target: str) -> None:
    """Writes the export's codes again as contiguous datasets (h5py's default layout)."""
    with h5py.File(source, "r") as export, h5py.File(target, "w") as copy:
        for index, codes in enumerate(channel_datasets(export)):
            copy.create_group(f"CH_{index + 1}").create_dataset("codes", data=codes[()])


def main(argv: list) -> int:
    """Runs the timing rounds and prints their times."""
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    h5_path, raw_path, repetitions = argv[1], argv[2], int(argv[3])
    contiguous_path = h5_path + ".contiguous.h5"
    contiguous_copy(h5_path, contiguous_path)
    try:
        raw = np.fromfile(raw_path, dtype="<i2")
        for read in (read_indexing, read_direct):
            if not np.array_equal(np.concatenate([c.ravel() for c in read(h5_path)]), raw):
                print("export_read.py: the export's codes differ from the raw copy", file=sys.stderr)
                return 1
        read_indexing(contiguous_path)
        for _ in range(repetitions):
            times = []
            for read in (lambda: read_indexing(h5_path), lambda: read_direct(h5_path),
                         lambda: read_indexing(contiguous_path),
                         lambda: np.fromfile(raw_path, dtype="<i2")):
                start = time.perf_counter()
                read()
                times.append(time.perf_counter() - start)
            print(" ".join(f"{seconds:.6f}" for seconds in times))
    finally:
        os.remove(contiguous_path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
