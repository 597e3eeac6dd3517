"""The batch on Dask against its references, timed in the same run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/bench_batch.py [--files 500] [--workers 2]

Generates FILES waveform files of about 1 MB with the wave generator (a few distinct ones, copied), then
measures them (frame 1, as `scopeline-cli measure --json`):

- direct: the batch's own per-file work in a loop in this process, no Dask (the reference);
- dask-1: scopeline.batch on a local cluster of one worker process;
- dask-N: the same with N worker processes (default 2).

It prints the seconds and files per second of each, the speed-up of N workers over one (goal: 1.7 or more
for 2) and the per-file overhead of Dask over the direct loop, (dask-1 - direct) / FILES (goal: 10 ms or
less). `make bench` runs it through build/bench/bench_batch.
"""

from __future__ import annotations

import argparse
import json
import logging
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import List

from distributed import Client, LocalCluster

import scopeline.batch as batch

# One frame of two channels of 250 000 codes each: about 1 MB.
CODES_PER_CHANNEL = 250_000
DISTINCT = 10


def make_files(folder: Path, count: int, wavegen: str) -> List[str]:
    distinct = []
    for n in range(DISTINCT):
        description = {"frames": [{"channels": [
            {"index": c, "samplePeriod": 1000000, "signal": {
                "shape": ["sine", "square", "pulse"][(n + c) % 3], "count": CODES_PER_CHANNEL,
                "periods": 50 + 7 * n, "amplitude": 40 + n, "offset": 128, "duty": 0.3}} for c in range(2)]}]}
        spec = folder / f"distinct{n}.json"
        spec.write_text(json.dumps(description))
        path = folder / f"distinct{n}.sav"
        subprocess.run([wavegen, str(spec), str(path)], check=True)
        distinct.append(path)
    files = []
    for n in range(count):
        target = folder / "archive" / f"{n:04d}.sav"
        target.parent.mkdir(exist_ok=True)
        shutil.copyfile(distinct[n % DISTINCT], target)
        files.append(str(target))
    return files


def time_direct(files: List[str]) -> float:
    start = time.perf_counter()
    for path in files:
        total, _ = batch._measure_task(path, batch._FRAME, 1, batch.DEFAULT_FRAMES_PER_TASK)
        assert total is not None
    return time.perf_counter() - start


def time_dask(files: List[str], workers: int) -> float:
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None, silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
        # Every worker imports the module and warms up before the clock starts.
        client.run(lambda: __import__("scopeline.batch"))
        list(batch.run(files[:workers], client))
        start = time.perf_counter()
        outcomes = sum(1 for o in batch.run(files, client) if o.finished and o.reason is None)
        elapsed = time.perf_counter() - start
    assert outcomes == len(files)
    return elapsed


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--wavegen", default=os.environ.get("SCOPELINE_WAVEGEN",
                                                            "build/tools/wavegen/scopeline-wavegen"))
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="scopeline-bench-batch-") as folder:
        files = make_files(Path(folder), arguments.files, arguments.wavegen)
        size = os.path.getsize(files[0]) / 1e6
        time_direct(files[:DISTINCT])  # the page cache holds the distinct files for every run alike
        direct = time_direct(files)
        one = time_dask(files, 1)
        many = time_dask(files, arguments.workers)
    count = len(files)
    print(f"{count} files of {size:.2f} MB, frame 1 measured, {os.cpu_count()} cores")
    print(f"{'run':<10}{'seconds':>10}{'files/s':>10}")
    for name, seconds in (("direct", direct), ("dask-1", one), (f"dask-{arguments.workers}", many)):
        print(f"{name:<10}{seconds:>10.2f}{count / seconds:>10.1f}")
    print(f"speed-up of {arguments.workers} workers over 1: {one / many:.2f}x (goal 1.7x for 2)")
    print(f"per-file overhead of Dask over the direct loop: {(one - direct) / count * 1000:.2f} ms (goal 10 ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
