"""scopeline.batch on a local Dask cluster of two worker processes, against serial scopeline-cli runs."""

from __future__ import annotations

import json
import os
import signal
import stat
import subprocess
import sys
import time
from pathlib import Path
from typing import Any, Iterator, List, Tuple

import pandas as pd
import pytest
from distributed import Client, LocalCluster

import scopeline.batch as batch
from batch_archive import archive, cli_failures, cli_rows, expected_files, run_cli, same_table  # noqa: F401
from conftest import CLI
from scopeline._csvtext import csv_number, printable_path


@pytest.fixture(scope="module")
def client() -> Iterator[Client]:
    """One cluster for the module: two single-threaded worker processes on the loopback address."""
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as made:
        yield made


def batch_command(*arguments: str, **options: Any) -> subprocess.CompletedProcess:
    """Runs `python3 -m scopeline.batch` with this test's Python and package."""
    return subprocess.run([sys.executable, "-m", "scopeline.batch", *arguments], capture_output=True, text=True,
                          check=False, **options)


# --- The rows, against the tool -------------------------------------------------------------------------

@pytest.mark.parametrize("all_frames,frames_per_task", [
    (False, batch.DEFAULT_FRAMES_PER_TASK),
    (True, batch.DEFAULT_FRAMES_PER_TASK),
    # Files of more frames split into ranges of two frames: the ranges are measured on their own and their
    # rows must still be the whole file's, also where frames hold other channels than frame 1.
    (True, 2),
])
def test_rows_and_failures_equal_serial_cli_runs(client: Client, archive: Path, all_frames: bool,
                                                 frames_per_task: int) -> None:
    files = expected_files(archive)
    expected, expected_failures = cli_rows(files, all_frames)
    rows, failures = batch.measure([archive], client=client, all_frames=all_frames, recursive=True,
                                   frames_per_task=frames_per_task)
    same_table(rows, expected)
    assert list(failures.itertuples(index=False, name=None)) == expected_failures
    # Every kind of damage is there with its own reason.
    assert len(expected_failures) == 5
    if all_frames:
        assert rows["frame"].max() == 23
        assert rows[rows["file"].str.endswith("050-changing.sav")]["channel"].unique().tolist() == ["CH1", "CH2"]


def test_statistics_equal_the_tools_rows(client: Client, archive: Path) -> None:
    files = expected_files(archive)
    done = run_cli("measure", "--stats", "--json", *files)
    # Read with json (exact doubles), not pandas' own faster parser.
    expected = pd.DataFrame([json.loads(line) for line in done.stdout.splitlines()])[batch.STATISTICS_COLUMNS]
    rows, failures = batch.statistics([archive], client=client, recursive=True)
    assert len(rows) == len(expected)
    for column in batch.STATISTICS_COLUMNS:
        actual = rows[column].astype(object).where(rows[column].notna(), None).tolist()
        wanted = expected[column].astype(object).where(expected[column].notna(), None).tolist()
        assert actual == wanted, column
    assert list(failures.itertuples(index=False, name=None)) == cli_failures(done.stderr)


def test_tables_have_their_types(client: Client, archive: Path) -> None:
    rows, failures = batch.measure([archive / "000-sav.sav", archive / "020-no-period.sav"], client=client)
    assert rows.dtypes.astype(str).to_dict() == {"file": "object", "frame": "int64", "channel": "object",
                                                 "id": "int64", "name": "object", "value": "float64",
                                                 "unit": "object"}
    assert list(failures.columns) == ["file", "reason"]
    stats, _ = batch.statistics([archive / "000-sav.sav"], client=client)
    assert str(stats["min_frame"].dtype) == "Int64" and str(stats["mean"].dtype) == "float64"


def test_progress_counts_every_file_once(client: Client, archive: Path) -> None:
    calls: List[Tuple[int, int]] = []
    files = [archive / "deep" / "er" / "100-many.sav", archive / "000-sav.sav", archive / "missing.sav"]
    batch.measure(files, client=client, all_frames=True, frames_per_task=5,
                  progress=lambda done, total: calls.append((done, total)))
    assert calls == [(1, 3), (2, 3), (3, 3)]


# --- Bad input ------------------------------------------------------------------------------------------

def test_bad_paths_are_failures_with_reasons(client: Client, tmp_path: Path, archive: Path) -> None:
    empty = tmp_path / "empty"
    empty.mkdir()
    (empty / "readme.txt").write_text("no waveforms here\n")
    pipe = tmp_path / "pipe.sav"
    os.mkfifo(pipe)
    other = tmp_path / "notes.txt"
    other.write_text("text\n")
    paths = [tmp_path / "missing.sav", empty, pipe, other, archive / "000-sav.sav"]
    rows, failures = batch.measure(paths, client=client)
    assert list(failures.itertuples(index=False, name=None)) == [
        (str(empty), "the folder holds no waveform files"),
        (str(tmp_path / "missing.sav"), "the file cannot be opened or read (No such file or directory)"),
        # A named pipe is refused at once, without waiting for a writer.
        (str(pipe), "the file cannot be opened or read (not a regular file)"),
        (str(other), "unsupported file extension"),
    ]
    assert rows["file"].unique().tolist() == [str(archive / "000-sav.sav")]
    # The reasons of files are the tool's own.
    tool = run_cli("measure", "--json", str(tmp_path / "missing.sav"), str(pipe), str(other))
    assert cli_failures(tool.stderr) == list(failures.itertuples(index=False, name=None))[1:]


def test_folders_give_their_waveform_files_once(archive: Path) -> None:
    files, empty = batch.find_files([archive / "deep", archive, archive / "deep" / "040-cut.sav"], recursive=True)
    deep = [f for f in expected_files(archive) if f.startswith(str(archive / "deep") + os.sep)]
    # deep first (as given), then the rest of the archive; a file named again is not measured twice.
    assert files == deep + [f for f in expected_files(archive) if f not in deep]
    assert empty == []
    top, _ = batch.find_files([archive])
    assert all(os.path.dirname(f) == str(archive) for f in top) and str(archive / "notes.txt") not in top


@pytest.mark.parametrize("call,error", [
    (lambda: batch.measure("a.sav"), TypeError),
    (lambda: batch.measure([1]), TypeError),
    (lambda: batch.measure(["a.sav"], client="tcp://127.0.0.1:1"), TypeError),
    (lambda: batch.measure(["a.sav"], frames_per_task=0), ValueError),
    (lambda: batch.measure(["a.sav"], frames_per_task=1.5), ValueError),
    (lambda: batch.statistics(b"a.sav"), TypeError),
])
def test_wrong_argument_types_are_refused_before_any_work(call: Any, error: type) -> None:
    with pytest.raises(error):
        call()


# --- The command line -----------------------------------------------------------------------------------

def test_command_writes_the_tools_csv_and_the_failures(client: Client, archive: Path, tmp_path: Path) -> None:
    out = tmp_path / "results.csv"
    out.write_text("an older table\n")
    done = batch_command("measure", str(archive), "--recursive", "--all-frames", "--frames-per-task", "3",
                         "--scheduler", client.scheduler.address, "--out", str(out))
    files = expected_files(archive)
    tool = run_cli("measure", "--all-frames", "--csv", *files)
    assert done.returncode == 1, done.stderr
    # Byte for byte the tool's CSV, in the next free name: the existing file is kept. The failures beside it
    # and on standard error.
    assert out.read_text() == "an older table\n"
    assert f"measure: {out} exists; the table is in {tmp_path / 'results_2.csv'}" in done.stderr.splitlines()
    out = tmp_path / "results_2.csv"
    assert out.read_text() == tool.stdout
    failures = pd.read_csv(tmp_path / "results_2.failures.csv", keep_default_na=False)
    assert list(failures.itertuples(index=False, name=None)) == cli_failures(tool.stderr)
    for line in tool.stderr.splitlines():
        assert line in done.stderr.splitlines()
    assert f"measure: {len(files)} of {len(files)} files done" in done.stderr
    # The table has the permissions of any new file, and no temporary file is left.
    umask = os.umask(0)
    os.umask(umask)
    assert stat.S_IMODE(out.stat().st_mode) == 0o666 & ~umask
    assert sorted(p.name for p in tmp_path.iterdir()) == ["results.csv", "results_2.csv",
                                                          "results_2.failures.csv"]


def test_command_statistics_equal_the_tools_csv(client: Client, archive: Path) -> None:
    files = expected_files(archive)[:40]
    done = batch_command("measure", *files, "--stats", "--scheduler", client.scheduler.address)
    tool = run_cli("measure", "--stats", "--csv", *files)
    assert done.stdout == tool.stdout
    assert done.returncode == (1 if tool.stderr else 0)


def test_command_starts_its_own_cluster(archive: Path, tmp_path: Path) -> None:
    files = [str(archive / "000-sav.sav"), str(archive / "deep" / "001-sav.sav")]
    done = batch_command("measure", *files, "--workers", "1")
    assert done.returncode == 0, done.stderr
    assert done.stdout == run_cli("measure", "--csv", *files).stdout


def test_interrupted_command_leaves_the_old_table(client: Client, archive: Path, tmp_path: Path) -> None:
    out = tmp_path / "results.csv"
    out.write_text("the older table\n")
    process = subprocess.Popen([sys.executable, "-m", "scopeline.batch", "measure", str(archive), "--recursive",
                                "--all-frames", "--frames-per-task", "1", "--scheduler",
                                client.scheduler.address, "--out", str(out)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # Once the table is being written (its temporary file exists), stop the run as a shutdown would.
    while process.poll() is None and not any(p.name.startswith(".scopeline-") for p in tmp_path.iterdir()):
        time.sleep(0.01)
    process.send_signal(signal.SIGTERM)
    _, err = process.communicate(timeout=120)
    assert process.returncode == 130, err
    assert "interrupted" in err
    assert out.read_text() == "the older table\n"
    assert [p.name for p in tmp_path.iterdir()] == ["results.csv"]


@pytest.mark.parametrize("arguments,message", [
    (["measure", "a.sav", "--workers", "0"], "--workers"),
    (["measure", "a.sav", "--all-frames", "--stats"], "not allowed with"),
    (["measure", "a.sav", "--workers", "2", "--scheduler", "tcp://127.0.0.1:1"], "not allowed with"),
    (["measure", "a.sav", "--frames-per-task", "0"], "--frames-per-task"),
    (["measure", "a.sav", "--out", "{tmp}/missing/results.csv"], "does not exist"),
    (["measure", "a.sav", "--out", "{tmp}"], "is a folder"),
    (["measure", "a.sav", "--scheduler", "nonsense"], "is not a scheduler address"),
    (["measure", "a.sav", "--scheduler", "tls://127.0.0.1:8786"], "is not a scheduler address"),
    (["measure", "a.sav", "--scheduler", "tcp://127.0.0.1:http"], "is not a scheduler address"),
    (["measure"], "PATH"),
    (["convert", "a.sav"], "invalid choice"),
])
def test_command_refuses_unusable_arguments(tmp_path: Path, arguments: List[str], message: str) -> None:
    done = batch_command(*[a.replace("{tmp}", str(tmp_path)) for a in arguments])
    assert done.returncode == 2
    assert message in done.stderr
    assert done.stdout == ""


def test_unreachable_scheduler_is_said(archive: Path) -> None:
    done = batch_command("measure", str(archive / "000-sav.sav"), "--scheduler", "tcp://127.0.0.1:9")
    assert done.returncode == 1
    assert "cannot reach the Dask scheduler tcp://127.0.0.1:9" in done.stderr


# --- The texts of the table -----------------------------------------------------------------------------

@pytest.mark.parametrize("value,text", [
    # The shortest text that reads back, fixed or scientific whichever is shorter (fixed on a tie).
    (None, ""), (0.0, "0"), (-0.0, "-0"), (2.0, "2"), (-2.0, "-2"), (1560.0, "1560"), (1234.5, "1234.5"),
    (0.5, "0.5"), (0.1, "0.1"), (0.001, "0.001"), (0.0001, "1e-04"), (6.4e-05, "6.4e-05"),
    (1.5e-07, "1.5e-07"), (1e5, "1e+05"), (1200000.0, "1200000"), (100000.5, "100000.5"), (1e16, "1e+16"),
    # A whole number written in full has all its exact digits.
    (123456789012345678.0, "123456789012345680"), (2.0 ** 60 + 2.0 ** 10, "1152921504606848000"),
    (5e-324, "5e-324"), (1.7976931348623157e308, "1.7976931348623157e+308"),
])
def test_numbers_are_written_as_the_tools_csv_writes_them(value: Any, text: str) -> None:
    assert csv_number(value) == text


@pytest.mark.parametrize("path,text", [
    ("a.sav", "a.sav"), ("dir/ü 1.sav", "dir/ü 1.sav"), ("", '""'), ('"q.sav', '"\\"q.sav"'),
    ("two\nlines.sav", '"two\\nlines.sav"'), ("tab\t\\.sav", '"tab\\t\\\\.sav"'),
    ("esc\x1b[2J.sav", '"esc\\x1B[2J.sav"'), ("c1\x85.sav", '"c1\\xC2\\x85.sav"'),
    (os.fsdecode(b"bad\xff.sav"), '"bad\\xFF.sav"'),
])
def test_paths_are_printed_as_the_tool_prints_them(tmp_path: Path, path: str, text: str) -> None:
    assert printable_path(path) == text
    if path and "/" not in path:
        # The tool names a missing file in the same way.
        missing = os.path.join(os.fsencode(tmp_path), os.fsencode(path))
        done = subprocess.run([os.fsencode(CLI), b"measure", b"--json", missing],
                              capture_output=True, check=False)
        assert done.stderr.decode("utf-8", "surrogateescape").startswith(
            printable_path(os.fsdecode(missing)) + ": ")


# --- The README's examples on this machine --------------------------------------------------------------

def readme_blocks(language: str) -> List[str]:
    """The fenced blocks of one language in the README's section on archives, up to its several machines."""
    text = (Path(__file__).resolve().parents[2] / "README.md").read_text()
    section = text.split("### Archives on a Dask cluster", 1)[1].split("### Several machines", 1)[0]
    return [block.split("\n", 1)[1] for block in section.split("```")[1::2] if block.startswith(language + "\n")]


@pytest.fixture
def recordings(tmp_path: Path, archive: Path, monkeypatch: pytest.MonkeyPatch) -> Path:
    """A folder `recordings` with a.sav, b.sav and sub/c.sav, and a `python3` on PATH that is this Python."""
    (tmp_path / "recordings" / "sub").mkdir(parents=True)
    for source, name in (("000-sav.sav", "a.sav"), ("003-sav.sav", "b.sav"), ("006-sav.sav", "sub/c.sav")):
        (tmp_path / "recordings" / name).write_bytes((archive / source).read_bytes())
    (tmp_path / "bin").mkdir()
    (tmp_path / "bin" / "python3").symlink_to(sys.executable)
    monkeypatch.setenv("PATH", f"{tmp_path / 'bin'}{os.pathsep}{os.environ['PATH']}")
    return tmp_path


def test_readme_command_lines_run_as_written(recordings: Path) -> None:
    [commands] = readme_blocks("sh")
    done = subprocess.run(["sh", "-e", "-c", commands], cwd=recordings, capture_output=True, text=True,
                          check=False)
    assert done.returncode == 0, done.stderr
    files = ["recordings/a.sav", "recordings/b.sav", "recordings/sub/c.sav"]
    assert (recordings / "results.csv").read_text() == run_cli("measure", "--all-frames", "--csv", *files,
                                                               cwd=recordings).stdout
    assert (recordings / "stats.csv").read_text() == run_cli("measure", "--stats", "--csv", *files[:2],
                                                             cwd=recordings).stdout


def test_readme_python_example_runs_as_written(recordings: Path) -> None:
    [script] = readme_blocks("python")
    (recordings / "example.py").write_text(script)
    done = subprocess.run([sys.executable, "example.py"], cwd=recordings, capture_output=True, text=True,
                          check=False)
    assert done.returncode == 0, done.stderr
    assert "VMax" in done.stdout and "Empty DataFrame" in done.stdout
