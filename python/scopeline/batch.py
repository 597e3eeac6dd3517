"""Archives of waveform files measured on a Dask cluster: ``python3 -m scopeline.batch measure``.

Every file is one task on the cluster (a file of very many frames is split into ranges of frames); the
results come back in the order of the files, whatever order the workers finish in, so a table written as
they arrive is sorted by file and frame. A file that fails (missing, damaged, not a waveform file) becomes a
row of the failures table with the reason ``scopeline-cli`` gives, and the others go on::

    from distributed import Client
    import scopeline.batch

    rows, failures = scopeline.batch.measure(["/archive/2024"], client=Client("tcp://10.0.0.5:8786"),
                                             all_frames=True, recursive=True)
    print(rows.groupby(["channel", "name"])["value"].mean())
    print(failures)

The rows are those of ``scopeline-cli measure --json`` (frame 1) or ``measure --all-frames --json`` (every
frame): file, frame, channel, id, name, value (base units, NaN without a value), unit. :func:`statistics`
gives the rows of ``measure --stats --json`` instead.

The workers open the files themselves: every worker must see them at the path the caller gives (a shared
folder mounted at the same place on every machine). Relative paths are made absolute on the calling machine.
"""

from __future__ import annotations

import heapq
import logging
import math
import os
import stat
from dataclasses import dataclass
from typing import (Any, Callable, Dict, Iterable, Iterator, List, NamedTuple, Optional, Sequence, Tuple,
                    Union)

import pandas as pd

import scopeline

__all__ = ["measure", "statistics", "find_files", "BatchResult", "FileOutcome", "run", "ROW_COLUMNS",
           "STATISTICS_COLUMNS", "FAILURE_COLUMNS", "WAVEFORM_EXTENSIONS", "DEFAULT_FRAMES_PER_TASK"]

PathLike = Union[str, "os.PathLike[str]"]
Progress = Callable[[int, int], None]

# The extensions the loader takes; a folder contributes the files that carry one (any letter case).
WAVEFORM_EXTENSIONS = (".sav", ".rec", ".dat", ".uwr", ".wf", ".wfr")

# The columns of the tables, as scopeline-cli names them in its CSV.
ROW_COLUMNS = ["file", "frame", "channel", "id", "name", "value", "unit"]
STATISTICS_COLUMNS = ["file", "channel", "id", "name", "unit", "current", "min", "max", "mean", "std", "count",
                      "invalid", "min_frame", "max_frame"]
FAILURE_COLUMNS = ["file", "reason"]

# With every frame measured, a file of more frames than this is measured in ranges of this many frames, one
# task each: the ranges spread over the workers and no task's result grows beyond that many frames' rows.
DEFAULT_FRAMES_PER_TASK = 1000

# What a task measures.
_FRAME = "frame"            # frame 1, as `measure --json`
_FRAMES = "frames"          # a range of frames, as `measure --all-frames --json`
_STATISTICS = "statistics"  # the statistics over every frame, as `measure --stats --json`

# A row without its file: (frame, channel, id, name, value, unit) or the statistics' columns after "file".
Row = Tuple[Any, ...]


class BatchResult(NamedTuple):
    """What a batch gives: the table of rows and, beside it, the files that failed with their reasons.

    It unpacks as a pair, ``rows, failures = measure(...)``.
    """

    rows: pd.DataFrame
    failures: pd.DataFrame


@dataclass
class FileOutcome:
    """One piece of a batch's output, in the order of the files: rows of a file (``reason`` None) or the
    reason it failed. ``finished`` is true on the last piece of a file (a file split into ranges of frames
    gives one piece per range)."""

    file: str
    rows: List[Row]
    reason: Optional[str]
    finished: bool


# ---------------------------------------------------------------------------------------------------------
# The work of one task, run on a worker.

def _unreadable(error: OSError) -> str:
    return f"the file cannot be opened or read ({error.strerror or error})"


def _open_checked(path: str) -> Union[scopeline.File, str]:
    """The loaded file, or the reason scopeline-cli gives for a file it cannot load."""
    try:
        mode = os.stat(path).st_mode
    except OSError as error:
        return _unreadable(error)
    # Only regular files are read: opening a named pipe would wait for a writer.
    if stat.S_ISDIR(mode):
        return "the file cannot be opened or read (Is a directory)"
    if not stat.S_ISREG(mode):
        return "the file cannot be opened or read (not a regular file)"
    try:
        return scopeline.open(path)
    except scopeline.LoadError as error:
        return error.reason
    except OSError as error:
        return _unreadable(error)


def _every_frame_rows(file: scopeline.File) -> List[Row]:
    return [(r["frame"], r["channel"], r["id"], r["name"], r["value"], r["unit"]) for r in
            file.measure_frames(jobs=1)]


def _range_rows(file: scopeline.File, first: int, last: int) -> List[Row]:
    """The rows of frames first..last as ``measure --all-frames`` gives them.

    Every frame is measured as the frame on screen with the channels of frame 1; a frame with the same
    channels measures alike on its own, so it is measured alone. A frame with other channels (or one that
    cannot be measured alone) has the every-frame measurement's own answer: the whole file is measured
    and the range taken from it.
    """
    shown = [(channel.index, channel.name) for channel in file.frames[0].channels]
    names = dict(shown)
    rows: List[Row] = []
    try:
        for number in range(first, last + 1):
            frame = file.frames[number - 1]
            if [(channel.index, channel.name) for channel in frame.channels] != shown:
                raise LookupError("the frame's channels differ from frame 1's")
            for channel in frame.measure():
                name = names[channel["index"]]
                rows.extend((number, name, m["id"], m["name"], m["value"], m["unit"])
                            for m in channel["measurements"])
    except (LookupError, ValueError):
        rows = [row for row in _every_frame_rows(file) if first <= row[0] <= last]
    return rows


def _measure_task(path: str, kind: str, first: int, count: int) -> Tuple[Optional[int], Union[List[Row], str]]:
    """Measures one file (or frames first..first+count-1 of it) on a worker.

    Returns (the file's frame count, its rows), or (None, the reason) when the file cannot be measured: a
    failure is a result, so that the worker logs no error and the caller lists it.
    """
    opened = _open_checked(path)
    if isinstance(opened, str):
        return None, opened
    with opened as file:
        total = len(file.frames)
        try:
            if kind == _FRAME:
                rows: List[Row] = [(1, c["name"], m["id"], m["name"], m["value"], m["unit"])
                                   for c in file.frames[0].measure() for m in c["measurements"]]
            elif kind == _STATISTICS:
                rows = [tuple(s[column] for column in STATISTICS_COLUMNS[1:]) for s in file.statistics(jobs=1)]
            elif first == 1 and total <= count:
                rows = _every_frame_rows(file)
            else:
                rows = _range_rows(file, first, min(total, first + count - 1))
        except ValueError as error:
            return None, str(error)
    return total, rows


# ---------------------------------------------------------------------------------------------------------
# The files of a batch.

def _is_waveform_name(name: str) -> bool:
    return not name.startswith(".") and name.lower().endswith(WAVEFORM_EXTENSIONS)


def _folder_files(folder: str, recursive: bool) -> List[str]:
    """The waveform files of a folder as paths under it, sorted by name; hidden files and folders (a
    leading dot: synchronisers' and editors' own files) are left out, and links to folders not followed."""
    found: List[Tuple[Tuple[str, ...], str]] = []
    for root, folders, names in os.walk(folder, followlinks=False):
        folders[:] = sorted(f for f in folders if not f.startswith(".")) if recursive else []
        relative = os.path.relpath(root, folder)
        parts = () if relative == os.curdir else tuple(relative.split(os.sep))
        for name in names:
            path = os.path.join(root, name)
            if _is_waveform_name(name) and os.path.isfile(path):
                found.append((parts + (name,), path))
    return [path for _, path in sorted(found)]


def find_files(paths: Iterable[PathLike], recursive: bool = False) -> Tuple[List[str], List[Tuple[str, str]]]:
    """The files a batch over ``paths`` measures, and the folders that hold none.

    A folder gives its waveform files (``.sav``, ``.rec``, ``.dat``, ``.uwr``, ``.wf``, ``.wfr``), sorted by
    name, and with ``recursive`` those of its subfolders too; any other path is taken as a file as it stands
    (the worker says why one is missing or not a waveform file). A file named twice is measured once.
    Returns (the files, [(folder, reason)] for folders without waveform files).
    """
    if isinstance(paths, (str, bytes)) or not hasattr(paths, "__iter__"):
        raise TypeError("paths must be a list of paths, not a single " + type(paths).__name__)
    files: List[str] = []
    empty: List[Tuple[str, str]] = []
    seen = set()
    for given in paths:
        text = os.fspath(given)
        if isinstance(text, bytes):
            text = os.fsdecode(text)
        if not isinstance(text, str):
            raise TypeError(f"a path must be a str or os.PathLike, not {type(given).__name__}")
        if text and os.path.isdir(text):
            inside = _folder_files(text, recursive)
            if not inside:
                where = "or its subfolders " if recursive else ""
                empty.append((text, f"the folder {where}holds no waveform files"))
            candidates = inside
        else:
            candidates = [text]
        for path in candidates:
            key = os.path.normpath(os.path.abspath(path)) if path else path
            if key not in seen:
                seen.add(key)
                files.append(path)
    return files, empty


# ---------------------------------------------------------------------------------------------------------
# Running a batch on a cluster.

@dataclass
class _Job:
    """A file of the batch: how many parts it has (known once its first part came back) and how far its
    parts have been submitted and written."""

    file: str
    target: str
    parts: int = 1
    frames: int = 0
    written: int = 0


def _window(client: Any) -> int:
    """How many parts may be submitted and not yet written: enough to keep every worker thread busy while
    the part at the head of the output is slow, and a bound on the results held meanwhile."""
    try:
        threads = sum(client.nthreads().values())
    except Exception:  # noqa: BLE001 - a scheduler that cannot say: assume a small cluster
        threads = 0
    return max(16, 4 * threads)


def _failure_reason(future: Any) -> str:
    error = future.exception()
    name = type(error).__name__
    if name == "KilledWorker":
        return "every worker that measured it died (the file may crash or exhaust a worker)"
    return f"the worker failed: {name}: {error}"


def run(files: Sequence[str], client: Any, kind: str = _FRAME,
        frames_per_task: int = DEFAULT_FRAMES_PER_TASK, window: Optional[int] = None) -> Iterator[FileOutcome]:
    """Measures ``files`` on the cluster of ``client`` and yields their outcomes in the order of the files.

    Parts are submitted in output order, at most ``window`` ahead of the oldest one not yet yielded, so at
    most ``window - 1`` completed results wait for an earlier one: the memory held is bounded by the
    window times the rows of one part (one file, or ``frames_per_task`` frames of one). A worker that dies
    loses nothing: the scheduler gives its parts to another worker.
    """
    from distributed import as_completed

    if frames_per_task < 1:
        raise ValueError("frames_per_task must be 1 or more")
    jobs = [_Job(file, os.path.abspath(file) if file else file) for file in files]
    window = window or _window(client)
    done: Dict[Tuple[int, int], Tuple[Optional[int], Union[List[Row], str]]] = {}
    part_of: Dict[str, Tuple[int, int]] = {}  # the part each submitted task measures, by the task's key
    pending = as_completed()
    waiting: List[Tuple[int, int]] = []  # parts known but not yet submitted, a heap in output order
    next_job = 0
    in_hand = 0  # parts submitted and not yet yielded
    head = 0     # the job whose parts are yielded next

    def submit(position: int, part: int) -> None:
        nonlocal in_hand
        job = jobs[position]
        first = part * frames_per_task + 1
        future = client.submit(_measure_task, job.target, kind, first, frames_per_task, pure=False)
        part_of[future.key] = (position, part)
        pending.add(future)
        in_hand += 1

    def fill() -> None:
        nonlocal next_job
        while in_hand < window:
            if waiting:
                submit(*heapq.heappop(waiting))
            elif next_job < len(jobs):
                submit(next_job, 0)
                next_job += 1
            else:
                return

    fill()
    for future in pending:
        position, part = part_of.pop(future.key)
        if future.status == "finished":
            outcome = future.result()
        elif future.status == "cancelled":
            raise RuntimeError("the Dask cluster cancelled the batch's tasks (was the scheduler closed?)")
        else:
            outcome = (None, _failure_reason(future))
        del future
        job = jobs[position]
        total, result = outcome
        if part == 0 and total is not None and kind == _FRAMES and total > frames_per_task:
            job.frames = total
            job.parts = math.ceil(total / frames_per_task)
            for later in range(1, job.parts):
                heapq.heappush(waiting, (position, later))
        done[(position, part)] = outcome
        while (head, jobs[head].written if head < len(jobs) else 0) in done:
            job = jobs[head]
            total, result = done.pop((head, job.written))
            job.written += 1
            in_hand -= 1
            finished = job.written == job.parts
            if total is None and job.parts > 1:
                first = (job.written - 1) * frames_per_task + 1
                last = min(job.frames, first + frames_per_task - 1)
                result = f"frames {first} to {last}: {result}"
            if total is None:
                yield FileOutcome(job.file, [], str(result), finished)
            else:
                yield FileOutcome(job.file, list(result), None, finished)
            if finished:
                head += 1
        fill()


class _LocalCluster:
    """A Dask cluster of worker processes on this machine, for the length of a batch."""

    def __init__(self, workers: Optional[int] = None) -> None:
        from distributed import Client, LocalCluster

        count = workers or os.cpu_count() or 1
        # Every listening port on the loopback address: the scheduler's and the workers' HTTP servers start
        # even without a dashboard, on every interface unless told otherwise.
        self.cluster = LocalCluster(n_workers=count, threads_per_worker=1, processes=True, host="127.0.0.1",
                                    dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0",
                                    silence_logs=logging.ERROR)
        self.client = Client(self.cluster)

    def close(self) -> None:
        self.client.close()
        self.cluster.close()


def _default_client() -> Tuple[Any, Optional[_LocalCluster]]:
    """The client of the caller's session when there is one, else a local cluster made for the batch."""
    from distributed import get_client

    try:
        return get_client(), None
    except ValueError:
        local = _LocalCluster()
        return local.client, local


def _collect(files: List[str], empty: List[Tuple[str, str]], client: Any, kind: str, frames_per_task: int,
             progress: Optional[Progress]) -> Tuple[List[Tuple[Any, ...]], List[Tuple[str, str]]]:
    own: Optional[_LocalCluster] = None
    if client is None:
        client, own = _default_client()
    rows: List[Tuple[Any, ...]] = []
    failures: List[Tuple[str, str]] = list(empty)
    finished = 0
    try:
        for outcome in run(files, client, kind, frames_per_task):
            if outcome.reason is not None:
                failures.append((outcome.file, outcome.reason))
            rows.extend((outcome.file,) + row for row in outcome.rows)
            if outcome.finished:
                finished += 1
                if progress is not None:
                    progress(finished, len(files))
    finally:
        if own is not None:
            own.close()
    return rows, failures


def _failures_frame(failures: List[Tuple[str, str]]) -> pd.DataFrame:
    return pd.DataFrame(failures, columns=FAILURE_COLUMNS).astype({"file": object, "reason": object})


def rows_frame(rows: List[Tuple[Any, ...]]) -> pd.DataFrame:
    """The table of measurement rows (``ROW_COLUMNS``): values as float64, NaN where there is none."""
    table = pd.DataFrame(rows, columns=ROW_COLUMNS)
    return table.astype({"file": object, "frame": "int64", "channel": object, "id": "int64", "name": object,
                         "value": "float64", "unit": object})


def statistics_frame(rows: List[Tuple[Any, ...]]) -> pd.DataFrame:
    """The table of statistics rows (``STATISTICS_COLUMNS``): figures as float64 (NaN without a value),
    counts as int64, the frames of the minimum and maximum as nullable integers."""
    table = pd.DataFrame(rows, columns=STATISTICS_COLUMNS)
    types: Dict[str, Any] = {column: "float64" for column in ("current", "min", "max", "mean", "std")}
    types.update({"file": object, "channel": object, "id": "int64", "name": object, "unit": object,
                  "count": "int64", "invalid": "int64", "min_frame": "Int64", "max_frame": "Int64"})
    return table.astype(types)


def _check_client(client: Any) -> None:
    if client is not None and not callable(getattr(client, "submit", None)):
        raise TypeError(f"client must be a distributed.Client, not {type(client).__name__}")


def measure(paths: Iterable[PathLike], client: Any = None, all_frames: bool = False, *, recursive: bool = False,
            frames_per_task: int = DEFAULT_FRAMES_PER_TASK, progress: Optional[Progress] = None) -> BatchResult:
    """Measures waveform files on a Dask cluster: the rows of ``scopeline-cli measure --json`` (frame 1) or,
    with ``all_frames``, of ``measure --all-frames --json`` (every frame), for every file.

    ``paths`` are files and folders (see :func:`find_files`; ``recursive`` takes subfolders too) as the
    workers see them. ``client`` is a ``distributed.Client``; without one, the client of the current
    session is used, or a cluster of one worker process per core is started for the call. ``progress``
    is called with (files done, files in all) as each file completes.

    Returns :class:`BatchResult` ``(rows, failures)``: ``rows`` has the columns file, frame, channel, id,
    name, value (in the base unit, NaN without a value), unit, sorted by file (in the order given, a
    folder's files by name) and frame; ``failures`` has file and reason (the text scopeline-cli gives) for
    every file that could not be measured and every folder without waveform files. Raises ``TypeError``
    for arguments of the wrong type and ``ValueError`` for a ``frames_per_task`` below 1.
    """
    _check_client(client)
    if isinstance(frames_per_task, bool) or not isinstance(frames_per_task, int) or frames_per_task < 1:
        raise ValueError("frames_per_task must be a whole number from 1")
    files, empty = find_files(paths, recursive)
    rows, failures = _collect(files, empty, client, _FRAMES if all_frames else _FRAME, frames_per_task,
                              progress)
    return BatchResult(rows_frame(rows), _failures_frame(failures))


def statistics(paths: Iterable[PathLike], client: Any = None, *, recursive: bool = False,
               progress: Optional[Progress] = None) -> BatchResult:
    """The statistics of every channel and parameter over the frames of each file, as ``scopeline-cli
    measure --stats --json`` gives them (the current frame is frame 1); one task per file.

    Returns :class:`BatchResult` ``(rows, failures)`` with ``rows`` in the columns of ``STATISTICS_COLUMNS``;
    the arguments and the failures are those of :func:`measure`.
    """
    _check_client(client)
    files, empty = find_files(paths, recursive)
    rows, failures = _collect(files, empty, client, _STATISTICS, DEFAULT_FRAMES_PER_TASK, progress)
    return BatchResult(statistics_frame(rows), _failures_frame(failures))


if __name__ == "__main__":
    # Run as `python3 -m scopeline.batch`: the tasks must be pickled as functions of scopeline.batch (which
    # the workers import), not of __main__, so the command line runs from the imported module.
    import sys

    from scopeline._batch_main import main

    sys.exit(main())
