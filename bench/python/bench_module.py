#!/usr/bin/env python3
"""Times the Python module's arrays against numpy's own on the same data, in the same run.

    bench_module.py --wavegen PATH [--megabytes 100] [--repetitions 7]

  codes          `.codes` of one channel of a SAV file of about 100 MB loaded in replay storage, against
                 numpy.fromfile of the same bytes (target: at most 1.1x)
  open+codes     the whole way to the codes summed: scopeline.open(replay=True), `.codes`, sum; against
                 numpy.fromfile and the same sum
  volts          `.volts()` of the same channel loaded in copy storage (the values the CSV export writes),
                 against numpy's codes * scale - offset on the same codes (target: at most 1.5x)

Each figure is the best of the repetitions (the page cache holds the file; one untimed call first).
"""

from __future__ import annotations

import argparse
import gc
import json
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Callable, List, Tuple

import numpy as np

import scopeline


def best_seconds(work: Callable[[], object], repetitions: int) -> float:
    work()
    times: List[float] = []
    for _ in range(repetitions):
        gc.collect()
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def file_offset_of(array: np.ndarray, path: Path) -> int:
    """Where in the file the array's first byte lies, from this process's mappings of the file."""
    address = array.ctypes.data
    target = str(path.resolve())
    with open("/proc/self/maps") as maps:
        for line in maps:
            fields = line.split(maxsplit=5)
            if len(fields) == 6 and fields[5].strip() == target:
                start, end = (int(a, 16) for a in fields[0].split("-"))
                if start <= address < end:
                    return address - start + int(fields[2], 16)
    raise RuntimeError("the codes do not lie in a mapping of the file")


def make_file(wavegen: str, folder: Path, megabytes: int) -> Tuple[Path, int]:
    count = megabytes * 1000 * 1000 // 2
    description = {"frames": [{"channels": [{
        "zeroCode": 128, "voltsPerDiv": 1000000, "samplePeriod": 1000, "timePerDiv": 50000,
        "signal": {"shape": "sine", "count": count, "periods": 1000, "amplitude": 90, "offset": 128}}]}]}
    spec = folder / "large.json"
    spec.write_text(json.dumps(description))
    path = folder / "large.sav"
    subprocess.run([wavegen, str(spec), str(path)], check=True)
    return path, count


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wavegen", required=True)
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--repetitions", type=int, default=7)
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="scopeline-bench-") as folder:
        path, count = make_file(options.wavegen, Path(folder), options.megabytes)
        size = path.stat().st_size
        rows = []

        with scopeline.open(path, replay=True) as f:
            channel = f.frames[0].channels[0]
            codes = channel.codes
            offset = file_offset_of(codes, path)
            read = np.fromfile(path, dtype="<i2", count=len(codes), offset=offset)
            assert np.array_equal(codes, read), "the module's codes are the file's bytes"
            del codes, read
            module = best_seconds(lambda: channel.codes, options.repetitions)
            reference = best_seconds(lambda: np.fromfile(path, dtype="<i2", count=count, offset=offset),
                                     options.repetitions)
            rows.append(("codes (replay)", module, reference, 1.1))

        def module_sum() -> int:
            with scopeline.open(path, replay=True) as g:
                return int(g.frames[0].channels[0].codes.sum(dtype=np.int64))

        def numpy_sum() -> int:
            return int(np.fromfile(path, dtype="<i2", count=count, offset=offset).sum(dtype=np.int64))

        assert module_sum() == numpy_sum()
        rows.append(("open+codes+sum", best_seconds(module_sum, options.repetitions),
                     best_seconds(numpy_sum, options.repetitions), None))

        with scopeline.open(path) as f:
            channel = f.frames[0].channels[0]
            codes = channel.codes
            scale = channel.volts_per_code
            offset_volts = channel.zero_code * scale
            volts = channel.volts()
            np.testing.assert_allclose(volts, codes * scale - offset_volts, rtol=1e-6, atol=1e-9)
            del volts
            module = best_seconds(channel.volts, options.repetitions)
            reference = best_seconds(lambda: codes * scale - offset_volts, options.repetitions)
            rows.append(("volts (copy)", module, reference, 1.5))

    print(f"file: {size / 1e6:.1f} MB SAV, one channel of {count} codes; best of {options.repetitions}")
    print(f"{'work':<18}{'module ms':>12}{'numpy ms':>12}{'ratio':>9}{'target':>9}")
    for name, module, reference, target in rows:
        ratio = module / reference
        verdict = "" if target is None else (f"<={target:.1f}" + (" ok" if ratio <= target else " MISSED"))
        print(f"{name:<18}{module * 1e3:>12.3f}{reference * 1e3:>12.3f}{ratio:>9.3f}  {verdict}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
