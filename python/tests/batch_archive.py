"""An archive of generated waveform files for the batch tests, and what scopeline-cli says of it.

The archive is made once per test session (both batch suites share it): about 200 small files of every
family that measures, in nested folders, some of several frames, and a few damaged ones. The expected
tables come from serial runs of scopeline-cli over the same paths.
"""

from __future__ import annotations

import json
import math
import os
import subprocess
from pathlib import Path
from typing import Any, Dict, List, Optional, Tuple

import pandas as pd
import pytest

from conftest import CLI, WAVEGEN

GOOD_FILES = 196


def _sav_description(n: int) -> Dict[str, Any]:
    """A SAV or REC description: one or two channels of sines, squares and pulses, one to three frames."""
    shapes = ["sine", "square", "pulse"]
    channels = [{"index": 0, "samplePeriod": 5000000 + 1000000 * (n % 3), "probe": 1 + 9 * (n % 2),
                 "signal": {"shape": shapes[n % 3], "count": 600, "periods": 3 + n % 7,
                            "amplitude": 20 + n % 60, "offset": 128, "duty": 0.3}}]
    if n % 2:
        channels.append({"index": 1, "samplePeriod": channels[0]["samplePeriod"],
                         "signal": {"shape": "sine", "count": 600, "periods": 4 + n % 5, "amplitude": 30,
                                    "offset": 120, "phase": 0.1 * n}})
    return {"frames": [{"repeat": 1 + n % 3, "phaseStep": 0.4, "channels": channels}]}


def _dat_description(n: int) -> Dict[str, Any]:
    return {"signal": {"shape": ["sine", "square"][n % 2], "count": 700, "periods": 2 + n % 9,
                       "amplitude": 40 + n % 50, "offset": 128}}


# Files of many frames whose channels change between frames: frame 2 lacks CH2 and frame 4 holds a third
# channel, so the every-frame measurement answers for channels a frame lacks.
CHANGING_CHANNELS = {"frames": [
    {"channels": [{"index": 0, "signal": {"shape": "sine", "count": 500, "periods": 5, "amplitude": 40}},
                  {"index": 1, "signal": {"shape": "square", "count": 500, "periods": 4, "amplitude": 30}}]},
    {"channels": [{"index": 0, "signal": {"shape": "sine", "count": 500, "periods": 6, "amplitude": 40}}]},
    {"repeat": 2, "phaseStep": 0.5,
     "channels": [{"index": 0, "signal": {"shape": "sine", "count": 500, "periods": 5, "amplitude": 40}},
                  {"index": 1, "signal": {"shape": "square", "count": 500, "periods": 4, "amplitude": 30}}]},
    {"channels": [{"index": 0, "signal": {"shape": "sine", "count": 500, "periods": 5, "amplitude": 40}},
                  {"index": 1, "signal": {"shape": "square", "count": 500, "periods": 4, "amplitude": 30}},
                  {"index": 2, "signal": {"shape": "pulse", "count": 500, "periods": 8, "amplitude": 50}}]},
]}

MANY_FRAMES = {"frames": [{"repeat": 23, "phaseStep": 0.2, "channels": [
    {"index": 0, "signal": {"shape": "sine", "count": 400, "periods": 4, "amplitude": 45}},
    {"index": 2, "signal": {"shape": "pulse", "count": 400, "periods": 6, "amplitude": 35, "duty": 0.2}}]}]}


def _write_descriptions(folder: Path, items: List[Tuple[Path, Dict[str, Any]]]) -> None:
    """Writes many described files with one wave generator process per file, a few at a time."""
    running: List[subprocess.Popen] = []
    for path, description in items:
        spec = folder / (path.name + ".json")
        spec.write_text(json.dumps(description))
        running.append(subprocess.Popen([WAVEGEN, str(spec), str(path)], stdout=subprocess.DEVNULL))
        if len(running) >= 8:
            assert running.pop(0).wait() == 0
    for process in running:
        assert process.wait() == 0


def make_archive(root: Path) -> Path:
    """Writes the archive under `root` (once) and returns its folder.

    Layout: archive/NNN-*.ext at the top, archive/deep/... and archive/deep/er/... below, the damaged files
    spread among them, and files a folder listing leaves out (a .txt, a hidden .sav, a folder named x.sav).
    """
    archive = root / "archive"
    if archive.exists():
        return archive
    specs = root / "descriptions"
    specs.mkdir(parents=True)
    archive.mkdir()
    (archive / "deep" / "er").mkdir(parents=True)
    folders = [archive, archive / "deep", archive / "deep" / "er"]
    items: List[Tuple[Path, Dict[str, Any]]] = []
    samples: List[Path] = []
    for n in range(GOOD_FILES):
        folder = folders[n % 3]
        if n % 10 == 7:
            items.append((folder / f"{n:03d}-dat.dat", _dat_description(n)))
        elif n % 25 == 11:
            samples.extend(folder / f"{n:03d}-sample.{family}" for family in ("uwr",))
        elif n % 25 == 12:
            samples.append(folder / f"{n:03d}-sample.wf")
        else:
            extension = "REC" if n % 13 == 5 else "sav"
            items.append((folder / f"{n:03d}-sav.{extension}", _sav_description(n)))
    items.append((archive / "deep" / "050-changing.sav", CHANGING_CHANNELS))
    items.append((archive / "deep" / "er" / "100-many.sav", MANY_FRAMES))
    # Damaged: no sample period, cut short, a wrong magic number.
    items.append((archive / "020-no-period.sav",
                  {"frames": [{"channels": [{"index": 0, "samplePeriod": 0, "codes": [128, 140, 150, 140]}]}]}))
    items.append((archive / "deep" / "er" / "030-wrong-magic.sav", {"magic": 1234}))
    _write_descriptions(specs, items)
    for path in samples:
        subprocess.run([WAVEGEN, "--sample", str(path)], check=True, capture_output=True)
    good = (archive / "000-sav.sav").read_bytes()
    (archive / "deep" / "040-cut.sav").write_bytes(good[: len(good) // 2])
    (archive / "deep" / "er" / "060-empty.sav").write_bytes(b"")
    subprocess.run([WAVEGEN, "--sample", str(archive / "deep" / "070-screen.wfr")], check=True,
                   capture_output=True)
    # Left out by a folder listing: not a waveform extension, hidden, a folder.
    (archive / "notes.txt").write_text("not a waveform file\n")
    (archive / ".hidden.sav").write_bytes(good)
    (archive / "deep" / "x.sav").mkdir()
    return archive


@pytest.fixture(scope="session")
def archive(tmp_path_factory: pytest.TempPathFactory) -> Path:
    """The archive of the session (made on first use, shared by every batch suite)."""
    return make_archive(tmp_path_factory.getbasetemp() / "batch")


def expected_files(archive: Path) -> List[str]:
    """The files a recursive batch over `archive` measures, in its order: each folder's files by name,
    subfolders' files sorted with them by path."""
    found = []
    for root, folders, names in os.walk(archive):
        folders[:] = [f for f in folders if not f.startswith(".")]
        for name in names:
            path = Path(root) / name
            if not name.startswith(".") and path.suffix.lower() in (".sav", ".rec", ".dat", ".uwr", ".wf",
                                                                    ".wfr") and path.is_file():
                found.append(path)
    return [str(p) for p in sorted(found, key=lambda p: p.relative_to(archive).parts)]


def run_cli(*arguments: str, cwd: Optional[Path] = None) -> subprocess.CompletedProcess:
    return subprocess.run([CLI, *arguments], capture_output=True, text=True, check=False, cwd=cwd)


def cli_failures(stderr: str) -> List[Tuple[str, str]]:
    """(file, reason) of each line `FILE: reason` scopeline-cli writes on standard error."""
    failures = []
    for line in stderr.splitlines():
        file, _, reason = line.partition(": ")
        failures.append((file, reason))
    return failures


def cli_rows(files: List[str], all_frames: bool) -> Tuple[pd.DataFrame, List[Tuple[str, str]]]:
    """The rows serial `scopeline-cli measure --json` (or `--all-frames --json`) gives for `files`, as a
    table of the batch's columns, and the failures it names."""
    done = run_cli("measure", "--json", *(["--all-frames"] if all_frames else []), *files)
    rows: List[Dict[str, Any]] = []
    for line in done.stdout.splitlines():
        document = json.loads(line)
        if all_frames:
            rows.append(document)
            continue
        for channel in document["channels"]:
            rows.extend({"file": document["file"], "frame": document["frame"], "channel": channel["name"],
                         "id": m["id"], "name": m["name"], "value": m["value"], "unit": m["unit"]}
                        for m in channel["measurements"])
    table = pd.DataFrame(rows, columns=["file", "frame", "channel", "id", "name", "value", "unit"])
    table["value"] = table["value"].astype("float64")
    return table, cli_failures(done.stderr)


def same_table(actual: pd.DataFrame, expected: pd.DataFrame) -> None:
    """The two tables hold the same rows in the same order, values equal exactly (NaN equal to NaN)."""
    assert list(actual.columns) == list(expected.columns)
    assert len(actual) == len(expected)
    pd.testing.assert_frame_equal(actual.reset_index(drop=True), expected.reset_index(drop=True),
                                  check_dtype=False, check_exact=True)


def value_or_none(value: Optional[float]) -> Optional[float]:
    return None if value is None or (isinstance(value, float) and math.isnan(value)) else value
