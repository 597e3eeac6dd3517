"""scopeline.batch against a scheduler and two workers started as separate processes, as on lab machines
(here on the loopback address only), and a worker killed in the middle of a run."""

from __future__ import annotations

import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path
from typing import Dict, Iterator, List

import pytest
from distributed import Client

import scopeline.batch as batch
from batch_archive import archive, cli_rows, expected_files, run_cli, same_table  # noqa: F401


def dask_command(name: str) -> List[str]:
    """`dask scheduler` / `dask worker` as the README gives them, or the same modules of this Python."""
    program = shutil.which("dask")
    if program is not None:
        return [program, name]
    return [sys.executable, "-m", f"distributed.cli.dask_{name}"]


@pytest.fixture(scope="module")
def scheduler_file(tmp_path_factory: pytest.TempPathFactory) -> Iterator[Path]:
    """A scheduler and two single-threaded workers (each under its nanny), separate processes on
    127.0.0.1; the file the scheduler writes its address to."""
    folder = tmp_path_factory.mktemp("cluster")
    address_file = folder / "scheduler.json"
    started: List[subprocess.Popen] = []
    log = open(folder / "cluster.log", "w")
    try:
        started.append(subprocess.Popen(dask_command("scheduler") + [
            "--host", "127.0.0.1", "--port", "0", "--no-dashboard", "--dashboard-address", "127.0.0.1:0",
            "--scheduler-file", str(address_file)], stdout=log, stderr=subprocess.STDOUT))
        deadline = time.monotonic() + 60
        while not address_file.exists():
            assert time.monotonic() < deadline and started[0].poll() is None, "the scheduler did not start"
            time.sleep(0.05)
        for name in ("first", "second"):
            started.append(subprocess.Popen(dask_command("worker") + [
                "--scheduler-file", str(address_file), "--host", "127.0.0.1", "--nthreads", "1",
                "--no-dashboard", "--name", name, "--local-directory", str(folder / name)],
                stdout=log, stderr=subprocess.STDOUT))
        with Client(scheduler_file=str(address_file), timeout="60s") as client:
            client.wait_for_workers(2, timeout=120)
        yield address_file
    finally:
        for process in reversed(started):
            process.terminate()
        for process in started:
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        log.close()


@pytest.fixture
def client(scheduler_file: Path) -> Iterator[Client]:
    with Client(scheduler_file=str(scheduler_file), timeout="60s") as made:
        made.wait_for_workers(2, timeout=120)
        yield made


def test_every_address_is_on_the_loopback(client: Client) -> None:
    info = client.scheduler_info()
    assert client.scheduler.address.startswith("tcp://127.0.0.1:")
    assert len(info["workers"]) == 2
    assert all(address.startswith("tcp://127.0.0.1:") for address in info["workers"])


def test_command_against_the_scheduler_writes_the_tools_rows(client: Client, archive: Path,
                                                            tmp_path: Path) -> None:
    out = tmp_path / "results.csv"
    done = subprocess.run([sys.executable, "-m", "scopeline.batch", "measure", str(archive), "--recursive",
                           "--scheduler", client.scheduler.address, "--out", str(out)],
                          capture_output=True, text=True, check=False)
    tool = run_cli("measure", "--csv", *expected_files(archive))
    assert done.returncode == 1, done.stderr
    assert out.read_text() == tool.stdout
    assert (tmp_path / "results.failures.csv").read_text().count("\n") == 1 + len(tool.stderr.splitlines())


def test_a_worker_killed_in_the_middle_loses_no_file(client: Client, archive: Path) -> None:
    files = expected_files(archive)
    expected, expected_failures = cli_rows(files, all_frames=True)
    pids: Dict[str, int] = client.run(os.getpid)
    killed: List[int] = []

    def kill_one_worker(done: int, total: int) -> None:
        # At the first file done the first parts are still running on both workers: kill one of them. Its
        # nanny starts a new one; the scheduler hands the lost parts to the other worker meanwhile.
        if not killed:
            assert done < total
            busy = [address for address, keys in client.processing().items() if keys] or list(pids)
            killed.append(pids[busy[0]])
            os.kill(killed[0], signal.SIGKILL)

    rows, failures = batch.measure([archive], client=client, all_frames=True, recursive=True, frames_per_task=4,
                                   progress=kill_one_worker)
    assert killed, "no worker was killed"
    with pytest.raises(ProcessLookupError):
        os.kill(killed[0], 0)
    same_table(rows, expected)
    assert list(failures.itertuples(index=False, name=None)) == expected_failures
