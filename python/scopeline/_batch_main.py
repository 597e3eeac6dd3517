"""The command line of ``python3 -m scopeline.batch``: measure an archive on a Dask cluster into one CSV table.

    python3 -m scopeline.batch measure PATH... [--recursive] [--all-frames | --stats] [--out results.csv]
                                       [--workers N | --scheduler tcp://HOST:PORT] [--frames-per-task N]

The table is written as ``scopeline-cli measure --csv`` writes it, row by row as the files complete, in the
order of the files. With ``--out`` it goes to a temporary file beside the target that takes the target's
name only once the batch is complete, with the failures table ``NAME.failures.csv`` beside it. An existing
file is never replaced: the table then takes the next free name (``NAME_2.csv``, ``NAME_3.csv``, ...), as
the export names its files, and says so on standard error. An interrupted or broken run leaves no file.
"""

from __future__ import annotations

import argparse
import os
import signal
import sys
import tempfile
import threading
import time
from typing import Any, List, Optional, Sequence, TextIO, Tuple

from scopeline import batch
from scopeline._csvtext import csv_cell, csv_line, csv_number, printable_path

EXIT_OK = 0
EXIT_FAILED = 1
EXIT_USAGE = 2
EXIT_INTERRUPTED = 130


class _Interrupted(Exception):
    """SIGTERM or SIGHUP: stop as Ctrl+C stops."""


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="python3 -m scopeline.batch",
        description="Measure archives of waveform files on a Dask cluster into one CSV table.")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    measure = commands.add_parser(
        "measure", help="measure every waveform file (frame 1, or every frame) into one table",
        description="Measures every waveform file as scopeline-cli measure does and writes one CSV table "
                    "(file,frame,channel,id,name,value,unit), sorted by file and frame. Files that fail are "
                    "named on standard error (and in NAME.failures.csv beside --out); the exit status is 1 "
                    "when any failed.")
    measure.add_argument("paths", nargs="+", metavar="PATH",
                         help="waveform files and folders of them, as every worker sees them")
    measure.add_argument("--recursive", action="store_true", help="take the files of subfolders too")
    what = measure.add_mutually_exclusive_group()
    what.add_argument("--all-frames", action="store_true", help="measure every frame, not only frame 1")
    what.add_argument("--stats", action="store_true",
                      help="write the statistics of every file over its frames instead "
                           "(file,channel,id,name,unit,current,min,max,mean,std,count,invalid,min_frame,max_frame)")
    measure.add_argument("--out", metavar="FILE", default="-",
                         help="the CSV file to write once complete (an existing file is kept: the table then takes "
                              "NAME_2.csv, ...); - or none: standard output")
    where = measure.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, metavar="N",
                       help="worker processes of the local cluster (default: the cores)")
    where.add_argument("--scheduler", metavar="ADDRESS", help="use the running Dask cluster of this scheduler "
                                                              "(tcp://HOST:PORT)")
    measure.add_argument("--frames-per-task", type=int, metavar="N", default=batch.DEFAULT_FRAMES_PER_TASK,
                         help="with --all-frames, split files of more frames into tasks of N frames "
                              f"(default {batch.DEFAULT_FRAMES_PER_TASK})")
    return parser


def _numbered(target: str, number: int) -> str:
    """The target's name with ``_N`` before its extension (the first is the target itself)."""
    if number == 1:
        return target
    stem, suffix = os.path.splitext(target)
    return f"{stem}_{number}{suffix}"


def _give_free_name(temporary: str, target: str) -> str:
    """Gives the complete temporary file the first free name of the target's numbered names, never
    replacing a file that is there (a hard link fails on an existing name); returns the name taken."""
    number = 1
    while True:
        name = _numbered(target, number)
        try:
            os.link(temporary, name)
        except FileExistsError:
            number += 1
            continue
        except OSError:
            # A file system without hard links: claim the name first, then move the table onto the claim.
            try:
                os.close(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600))
            except FileExistsError:
                number += 1
                continue
            os.replace(temporary, name)
            return name
        os.unlink(temporary)
        return name


class _Table:
    """A CSV table written as it is made: to standard output, or to a temporary file beside the target
    that takes the target's name (or, when a file has it, the next free numbered name) only when
    :meth:`commit` is called."""

    def __init__(self, target: Optional[str], header: str) -> None:
        self.target = target
        self.written: Optional[str] = None
        self._temporary: Optional[str] = None
        if target is None:
            self.stream: TextIO = sys.stdout
        else:
            folder = os.path.dirname(target) or os.curdir
            handle, self._temporary = tempfile.mkstemp(prefix=".scopeline-", suffix=".csv", dir=folder)
            # mkstemp makes the file private; the table gets the permissions of any new file.
            umask = os.umask(0)
            os.umask(umask)
            os.fchmod(handle, 0o666 & ~umask)
            self.stream = os.fdopen(handle, "w", encoding="utf-8", newline="", errors="surrogateescape")
        self.write(header)

    def write(self, text: str) -> None:
        self.stream.write(text)

    def flush(self) -> None:
        self.stream.flush()

    def commit(self) -> None:
        if self._temporary is None:
            self.stream.flush()
            return
        self.stream.flush()
        os.fsync(self.stream.fileno())
        self.stream.close()
        self.written = _give_free_name(self._temporary, self.target)
        self._temporary = None

    def discard(self) -> None:
        if self._temporary is not None:
            self.stream.close()
            os.unlink(self._temporary)
            self._temporary = None


class _ProgressLine:
    """Files done of all, and files per second, on standard error: one line rewritten in place on a
    terminal, otherwise a line at most every few seconds."""

    def __init__(self, total: int, stream: TextIO = sys.stderr) -> None:
        self.total = total
        self.stream = stream
        self.start = time.monotonic()
        self.shown = 0.0
        self.terminal = stream.isatty()
        self.done = 0

    def text(self) -> str:
        elapsed = time.monotonic() - self.start
        rate = self.done / elapsed if elapsed > 0 else 0.0
        return f"measure: {self.done} of {self.total} files done, {rate:.1f} files/s"

    def update(self, done: int) -> None:
        self.done = done
        now = time.monotonic()
        if now - self.shown < (0.2 if self.terminal else 2.0):
            return
        self.shown = now
        self.stream.write(("\r\x1b[K" + self.text()) if self.terminal else self.text() + "\n")
        self.stream.flush()

    def note(self, text: str) -> None:
        """A message on its own line, keeping the progress line below it."""
        self.stream.write(("\r\x1b[K" if self.terminal else "") + text + "\n")
        self.stream.flush()
        self.shown = 0.0

    def finish(self) -> None:
        self.stream.write(("\r\x1b[K" if self.terminal else "") + self.text() + "\n")
        self.stream.flush()


def _row_line(file: str, row: Tuple[Any, ...]) -> str:
    frame, channel, code, name, value, unit = row
    return csv_line([csv_cell(printable_path(file)), str(frame), csv_cell(channel), str(code), csv_cell(name),
                     csv_number(value), csv_cell(unit)])


def _statistics_line(file: str, row: Tuple[Any, ...]) -> str:
    channel, code, name, unit, current, low, high, mean, std, count, invalid, low_frame, high_frame = row
    return csv_line([csv_cell(printable_path(file)), csv_cell(channel), str(code), csv_cell(name), csv_cell(unit),
                     csv_number(current), csv_number(low), csv_number(high), csv_number(mean), csv_number(std),
                     str(count), str(invalid), "" if low_frame is None else str(low_frame),
                     "" if high_frame is None else str(high_frame)])


def _failures_target(out: str) -> str:
    stem = out[:-4] if out.lower().endswith(".csv") else out
    return stem + ".failures.csv"


def _check_out(out: Optional[str]) -> Optional[str]:
    """Why the table cannot be written to ``out``, or None."""
    if out is None:
        return None
    folder = os.path.dirname(out) or os.curdir
    if out.endswith(os.sep) or os.path.isdir(out):
        return f"{printable_path(out)} is a folder: name the CSV file to write"
    if not os.path.isdir(folder):
        return f"the folder {printable_path(folder)} does not exist"
    return None


def _check_scheduler(address: Optional[str]) -> Optional[str]:
    """Why ``address`` is no scheduler address the batch can use, or None."""
    if address is None:
        return None
    scheme, separator, rest = address.partition("://")
    host, colon, port = rest.rpartition(":")
    if not separator or scheme != "tcp" or not colon or not host or not port.isdigit() or not 0 < int(port) < 65536:
        return f"{printable_path(address)} is not a scheduler address (tcp://HOST:PORT)"
    return None


def _connect(arguments: argparse.Namespace) -> Tuple[Any, Any]:
    """The client, and the local cluster to close afterwards (None for a scheduler given)."""
    from distributed import Client

    if arguments.scheduler:
        return Client(arguments.scheduler, timeout="20s"), None
    local = batch._LocalCluster(arguments.workers)
    return local.client, local


def _raise_interrupted(signum: int, frame: Any) -> None:
    raise _Interrupted(signal.Signals(signum).name)


def _measure(arguments: argparse.Namespace) -> int:
    err = sys.stderr
    out = None if arguments.out == "-" else arguments.out
    problem = _check_out(out)
    if problem is not None:
        err.write(f"measure: --out: {problem}\n")
        return EXIT_USAGE
    problem = _check_scheduler(arguments.scheduler)
    if problem is not None:
        err.write(f"measure: --scheduler: {problem}\n")
        return EXIT_USAGE
    files, empty = batch.find_files(arguments.paths, arguments.recursive)
    kind = batch._STATISTICS if arguments.stats else batch._FRAMES if arguments.all_frames else batch._FRAME
    columns = batch.STATISTICS_COLUMNS if arguments.stats else batch.ROW_COLUMNS
    line = _statistics_line if arguments.stats else _row_line

    tables: List[_Table] = []
    local = None
    client = None
    failed = 0
    interrupted = False
    try:
        try:
            failures = _Table(_failures_target(out), csv_line(batch.FAILURE_COLUMNS)) if out else None
            if failures is not None:
                tables.append(failures)
            rows = _Table(out, csv_line(columns))
            tables.append(rows)
        except OSError as error:
            err.write(f"measure: {printable_path(out or '-')}: cannot write the table ({error.strerror})\n")
            return EXIT_FAILED
        progress = _ProgressLine(len(files), err)

        def fail(file: str, reason: str) -> None:
            nonlocal failed
            failed += 1
            progress.note(f"{printable_path(file)}: {reason}")
            if failures is not None:
                failures.write(csv_line([csv_cell(printable_path(file)), csv_cell(reason)]))

        for folder, reason in empty:
            fail(folder, reason)
        if files:
            try:
                client, local = _connect(arguments)
            except (OSError, TimeoutError) as error:
                err.write(f"measure: cannot reach the Dask scheduler {arguments.scheduler}: {error}\n")
                return EXIT_FAILED
            # Files per second count from when the cluster is there, not from its start-up.
            progress.start = time.monotonic()
            finished = 0
            for outcome in batch.run(files, client, kind, arguments.frames_per_task):
                if outcome.reason is not None:
                    fail(outcome.file, outcome.reason)
                for row in outcome.rows:
                    rows.write(line(outcome.file, row))
                if outcome.finished:
                    finished += 1
                    rows.flush()
                    progress.update(finished)
        progress.finish()
        rows.commit()
        if failures is not None:
            # The failures beside the table, named after the name it took.
            failures.target = _failures_target(rows.written or rows.target)
            failures.commit()
        if out is not None and rows.written != out:
            err.write(f"measure: {printable_path(out)} exists; the table is in {printable_path(rows.written)}\n")
        tables.clear()
    except (KeyboardInterrupt, _Interrupted):
        interrupted = True
    except BrokenPipeError:
        # A reader that stopped early (`| head`): end quietly, as the command-line tool does.
        sys.stdout = open(os.devnull, "w")
        return 141
    except RuntimeError as error:
        err.write(f"measure: {error}\n")
        return EXIT_FAILED
    finally:
        for table in tables:
            table.discard()
        if local is not None:
            local.close()
        elif client is not None:
            client.close()
    if interrupted:
        err.write("measure: interrupted" + (f"; {printable_path(out)} was not written\n" if out else "\n"))
        return EXIT_INTERRUPTED
    return EXIT_FAILED if failed else EXIT_OK


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Runs the command line; returns the exit status (0 done, 1 a file failed or the output could not be
    written, 2 unusable arguments, 130 interrupted)."""
    arguments = _parser().parse_args(argv)
    if arguments.workers is not None and arguments.workers < 1:
        sys.stderr.write("measure: --workers: give 1 or more worker processes\n")
        return EXIT_USAGE
    if arguments.frames_per_task < 1:
        sys.stderr.write("measure: --frames-per-task: give 1 or more frames\n")
        return EXIT_USAGE
    # SIGTERM and a closed terminal stop the batch as Ctrl+C does: nothing half-written is left behind.
    previous = {}
    if threading.current_thread() is threading.main_thread():
        previous = {number: signal.signal(number, _raise_interrupted) for number in (signal.SIGTERM, signal.SIGHUP)}
    try:
        return _measure(arguments)
    finally:
        for number, handler in previous.items():
            signal.signal(number, handler)
