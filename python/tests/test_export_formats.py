"""HDF5 and NumPy exports of scopeline-cli, read back with h5py and numpy.

The codes are the file's (as the module reads them), the README's formula gives the CSV's volts, a
``--between`` export is a slice of the whole, screen images and replay files hold what the CSV writes, and a
failed export leaves nothing behind. The README's h5py example runs as written.
"""

from __future__ import annotations

import csv
import json
import os
import subprocess
from pathlib import Path
from typing import Dict, List, Optional

import h5py
import numpy as np
import pytest

import scopeline
from conftest import CLI, FAMILIES, wavegen_file

SAMPLE_FAMILIES = [family for family in FAMILIES if family != "wfr"]  # wfr holds screen images
FORMATS = ["hdf5", "npy"]


def export(*arguments: str) -> subprocess.CompletedProcess:
    """scopeline-cli export in the C locale (the CSV's numbers with a decimal point), output as text."""
    environment = dict(os.environ, LANG="C", LC_ALL="C")
    return subprocess.run([CLI, "export", *arguments], capture_output=True, text=True, check=False,
                          env=environment)


def exported(*arguments: str) -> Path:
    """The path an export that must succeed wrote."""
    done = export(*arguments)
    assert done.returncode == 0, done.stderr
    return Path(done.stdout.strip())


class Export:
    """One HDF5 or NumPy export, read the same way: a channel's arrays and attributes by name."""

    def __init__(self, path: Path) -> None:
        self.path = path
        self.h5: Optional[h5py.File] = h5py.File(path, "r") if path.is_file() else None
        self.metadata = None if self.h5 else json.loads((path / "metadata.json").read_text())

    def channels(self) -> List[str]:
        """The channel names in the order written."""
        if self.h5:
            return [name for name in self.h5 if name != "frames"]
        return list(self.metadata["channels"])

    def array(self, channel: str, what: str) -> np.ndarray:
        """A channel's dataset ("codes", "lengths", "envelope", "time_us", "volts")."""
        if self.h5:
            return self.h5[channel][what][()]
        entry = self.metadata["channels"][channel]
        name = entry["file"] if what == "codes" else entry[what]
        return np.load(self.path / name, mmap_mode="r")

    def frames(self) -> np.ndarray:
        return self.h5["frames"][()] if self.h5 else np.load(self.path / "frames.npy", mmap_mode="r")

    def attrs(self, channel: Optional[str] = None) -> Dict[str, object]:
        """The attributes of a channel, or of the export itself."""
        if self.h5:
            return dict((self.h5[channel] if channel else self.h5).attrs)
        return dict(self.metadata["channels"][channel]) if channel else self.metadata

    def close(self) -> None:
        if self.h5:
            self.h5.close()


def readme_volts(codes: np.ndarray, attrs: Dict[str, object]) -> np.ndarray:
    """The README's formula."""
    codes = np.asarray(codes, dtype=np.float64)
    return np.float32(np.float32((codes - attrs["zero_code"]) * attrs["microvolts_per_code"])
                      / np.float32(1000)) / np.float32(1000)


def csv_columns(path: Path) -> Dict[str, List[str]]:
    """The CSV's columns by header name, empty cells dropped."""
    with open(path, newline="") as stream:
        rows = list(csv.reader(stream))
    return {name: [row[c] for row in rows[1:] if c < len(row) and row[c] != ""]
            for c, name in enumerate(rows[0])}


def as_csv(values: np.ndarray) -> List[str]:
    return ["%.6f" % value for value in np.asarray(values, dtype=np.float64)]


@pytest.mark.parametrize("replay", [False, True])
@pytest.mark.parametrize("format", FORMATS)
@pytest.mark.parametrize("family", SAMPLE_FAMILIES)
def test_codes_are_the_files_and_volts_the_csvs(samples: Dict[str, Path], tmp_path: Path, family: str,
                                                 format: str, replay: bool) -> None:
    source = str(samples[family])
    flags = ["--replay"] if replay else []
    written = Export(exported(source, "--format", format, "-o", str(tmp_path / "out"), *flags))
    columns = csv_columns(exported(source, "-o", str(tmp_path / "out.csv"), *flags))
    try:
        assert written.attrs()["source_file"] == samples[family].name
        for key in ("model", "file_type", "scopeline_version", "export_time"):
            assert key in written.attrs()
        with scopeline.open(source, replay=replay) as f:
            channels = f.frames[0].channels
            assert written.channels() == [f"CH_{c.index + 1}" for c in channels]
            assert len(written.frames()) == 1
            for channel in channels:
                name = f"CH_{channel.index + 1}"
                attrs = written.attrs(name)
                codes = written.array(name, "codes")
                assert codes.dtype == np.int16 and codes.shape[0] == 1
                if replay:
                    # The file's own halves kept; the rows merged as the CSV merges them.
                    envelope = written.array(name, "envelope")[0]
                    assert np.array_equal(envelope.reshape(-1), channel.codes[: envelope.size])
                    assert attrs["layout"] == "envelope"
                else:
                    assert np.array_equal(codes[0], channel.codes)
                    assert attrs["layout"] == "samples"
                assert written.array(name, "lengths")[0] == codes.shape[1]
                assert attrs["zero_code"] == np.int16(channel.zero_code)
                assert attrs["sample_period"] == pytest.approx(channel.sample_period)
                assert attrs["unit"] == "V" and attrs["probe"] == f"{channel.probe}X"
                assert as_csv(readme_volts(codes[0], attrs)) == columns[name]
    finally:
        written.close()


@pytest.mark.parametrize("family", SAMPLE_FAMILIES)
def test_numpy_volts_are_the_csvs(samples: Dict[str, Path], tmp_path: Path, family: str) -> None:
    source = str(samples[family])
    folder = exported(source, "--format", "npy", "--volts", "-o", str(tmp_path / "volts"))
    columns = csv_columns(exported(source, "-o", str(tmp_path / "out.csv")))
    metadata = json.loads((folder / "metadata.json").read_text())
    for name, entry in metadata["channels"].items():
        assert entry["values"] == "volts"
        volts = np.load(folder / entry["file"], mmap_mode="r")
        assert volts.dtype == np.float32
        assert as_csv(volts[0]) == columns[name]


@pytest.mark.parametrize("format", FORMATS)
def test_every_frame_with_records_of_several_lengths(tmp_path: Path, format: str) -> None:
    lengths = [40, 25, 60]
    frames = [{"channels": [{"index": 0, "zeroCode": 100, "voltsPerDiv": 1000000, "samplePeriod": 1000000,
                             "timePerDiv": 50000000, "codes": [(7 * i + k) % 90 + 60 for i in range(n)]}]}
              for k, n in enumerate(lengths)]
    source = str(wavegen_file(tmp_path / "frames.rec", {"vPointsPerDiv": 25, "frames": frames}))
    written = Export(exported(source, "--format", format, "--all-frames", "-o", str(tmp_path / "all")))
    table = csv_columns(exported(source, "--all-frames", "-o", str(tmp_path / "all.csv")))
    try:
        # The frame numbers the CSV's frame column gives.
        assert list(written.frames()) == [int(n) for n in dict.fromkeys(table["frame"])]
        codes = written.array("CH_1", "codes")
        assert codes.shape == (3, 60)
        assert list(written.array("CH_1", "lengths")) == lengths
        with scopeline.open(source) as f:
            for row, frame in enumerate(f.frames):
                assert np.array_equal(codes[row, : lengths[row]], frame.channels[0].codes)
                assert not codes[row, lengths[row]:].any()
    finally:
        written.close()


@pytest.mark.parametrize("format", FORMATS)
def test_a_range_is_a_slice_of_the_whole(samples: Dict[str, Path], tmp_path: Path, format: str) -> None:
    source = str(samples["sav"])
    whole = Export(exported(source, "--format", format, "-o", str(tmp_path / "whole")))
    part = Export(exported(source, "--format", format, "--between", "1m,2.5m", "-o", str(tmp_path / "part")))
    try:
        assert part.attrs()["range_start"] == pytest.approx(1e-3)
        assert part.attrs()["range_end"] == pytest.approx(2.5e-3)
        for name in whole.channels():
            attrs = part.attrs(name)
            period = attrs["sample_period"]
            first = attrs["first_sample"]
            codes = part.array(name, "codes")[0]
            # Every sample whose time lies in the range, and no other.
            assert first * period >= 1e-3 - 1e-12 and (first - 1) * period < 1e-3
            assert (first + len(codes) - 1) * period <= 2.5e-3 + 1e-12
            assert (first + len(codes)) * period > 2.5e-3
            assert np.array_equal(codes, whole.array(name, "codes")[0][first: first + len(codes)])
    finally:
        whole.close()
        part.close()


@pytest.mark.parametrize("format", FORMATS)
def test_a_screen_image_holds_the_traced_points(samples: Dict[str, Path], tmp_path: Path, format: str) -> None:
    source = str(samples["wfr"])
    written = Export(exported(source, "--format", format, "-o", str(tmp_path / "image")))
    columns = csv_columns(exported(source, "--time", "-o", str(tmp_path / "image.csv")))
    try:
        for name in written.channels():
            assert written.attrs(name)["layout"] == "screen image trace"
            count = written.array(name, "lengths")[0]
            assert as_csv(written.array(name, "time_us")[0][:count]) == columns[name + "_us"]
            assert as_csv(written.array(name, "volts")[0][:count]) == columns[name + "_v"]
    finally:
        written.close()
    refused = export(source, "--format", format, "--between", "0,1u", "-o", str(tmp_path / "ranged"))
    assert refused.returncode == 1 and "ranged" not in os.listdir(tmp_path)


FAILURES = [
    ("a missing folder", ["-o", "{tmp}/gone/out"], 1),
    ("a range outside the record", ["--between", "0,10", "-o", "{tmp}/out"], 1),
    ("standard output", ["-o", "-"], 2),
    ("an unknown format", ["--format", "xls", "-o", "{tmp}/out"], 2),
    ("compression of NumPy files", ["--format", "npy", "--compress", "-o", "{tmp}/out"], 2),
    ("volts in an HDF5 file", ["--format", "hdf5", "--volts", "-o", "{tmp}/out"], 2),
]


@pytest.mark.parametrize("format", FORMATS)
@pytest.mark.parametrize("what,arguments,status", FAILURES, ids=[row[0] for row in FAILURES])
def test_a_refused_export_leaves_nothing(samples: Dict[str, Path], tmp_path: Path, format: str, what: str,
                                         arguments: List[str], status: int) -> None:
    (tmp_path / "out").mkdir()  # an -o naming a folder would export into it
    (tmp_path / "out").rmdir()
    arguments = [argument.replace("{tmp}", str(tmp_path)) for argument in arguments]
    done = export(str(samples["sav"]), "--format", format, *arguments)
    assert done.returncode == status, done.stderr
    assert done.stderr.strip(), "a reason is given"
    assert done.stdout == ""
    assert os.listdir(tmp_path) == []


@pytest.mark.skipif(os.geteuid() == 0, reason="root writes into read-only folders (the C++ suite covers it)")
@pytest.mark.parametrize("format", FORMATS)
def test_a_read_only_folder_leaves_nothing(samples: Dict[str, Path], tmp_path: Path, format: str) -> None:
    locked = tmp_path / "locked"
    locked.mkdir(mode=0o555)
    try:
        done = export(str(samples["sav"]), "--format", format, "-o", str(locked / "out"))
        assert done.returncode == 1 and "Permission denied" in done.stderr
        assert os.listdir(locked) == []
    finally:
        locked.chmod(0o755)


def test_the_readme_example_runs_as_written(samples: Dict[str, Path], tmp_path: Path,
                                            monkeypatch: pytest.MonkeyPatch) -> None:
    text = (Path(__file__).resolve().parents[2] / "README.md").read_text()
    section = text.split("## HDF5 and NumPy exports", 1)[1].split("\n## ", 1)[0]
    [example] = [block.split("\n", 1)[1] for block in section.split("```")[1::2] if block.startswith("python\n")]
    assert len(example.strip().splitlines()) == 5
    exported(str(samples["rec"]), "--format", "hdf5", "-o", str(tmp_path / "export.h5"))
    columns = csv_columns(exported(str(samples["rec"]), "-o", str(tmp_path / "export.csv")))
    monkeypatch.chdir(tmp_path)
    names: Dict[str, object] = {}
    exec(compile(example, "README.md", "exec"), names)  # noqa: S102 - the README's own example
    names["f"].close()
    assert as_csv(names["volts"]) == columns["CH_1"]


@pytest.mark.parametrize("format", FORMATS)
def test_a_file_size_limit_ends_the_program_with_a_reason(samples: Dict[str, Path], tmp_path: Path,
                                                          format: str) -> None:
    """An export beyond the file-size limit fails with status 1 and its reason, never a crash at exit."""
    import resource
    import signal

    def limited() -> None:
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (4 * 1024, 4 * 1024))

    environment = dict(os.environ, LANG="C", LC_ALL="C")
    done = subprocess.run([CLI, "export", str(samples["sav"]), "--format", format, "-o", str(tmp_path / "out")],
                          capture_output=True, text=True, check=False, env=environment, preexec_fn=limited)
    assert done.returncode == 1, done.stderr
    assert "File too large" in done.stderr
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("format,suffix", [("hdf5", ".h5"), ("npy", "")])
def test_an_existing_folder_takes_the_export_inside(samples: Dict[str, Path], tmp_path: Path, format: str,
                                                     suffix: str) -> None:
    """-o naming an existing folder exports into it under the timestamp name, as for CSV: a NumPy export's
    own folder too, so a second run with the same -o lands inside the first."""
    source = str(samples["sav"])
    target = str(tmp_path / ("w" + (suffix or ".npy")))
    first = exported(source, "--format", format, "-o", target)
    assert first == Path(target)
    if format == "npy":
        second = exported(source, "--format", format, "-o", target)
        assert second.parent == first and second.name.startswith("WAV_") and second.suffix == ""
        assert (second / "metadata.json").is_file()
    folder = tmp_path / "folder"
    folder.mkdir()
    inside = exported(source, "--format", format, "-o", str(folder))
    assert inside.parent == folder and inside.name.startswith("WAV_") and inside.name.endswith(suffix)


@pytest.mark.parametrize("middle", [False, True])
def test_the_readme_time_formula_gives_the_csvs_times(samples: Dict[str, Path], tmp_path: Path,
                                                      middle: bool) -> None:
    """The README's float32 formula for the CSV's time column, with and without time zero in the middle."""
    source = str(samples["sav"])
    flags = ["--time-zero-middle"] if middle else []
    columns = csv_columns(exported(source, "--time", *flags, "-o", str(tmp_path / "times.csv")))
    written = Export(exported(source, "--format", "hdf5", "-o", str(tmp_path / "times.h5")))
    try:
        whole = max(int(written.array(name, "lengths")[0]) for name in written.channels())

        def csv_time(index: np.ndarray, period_ps: float) -> np.ndarray:
            return np.float32(index * period_ps).astype(np.float64) / 1e6

        for name in written.channels():
            attrs = written.attrs(name)
            index = attrs["first_sample"] + np.arange(int(written.array(name, "lengths")[0]), dtype=np.float64)
            times = csv_time(index, attrs["sample_period_ps"])
            if middle:
                times = times - csv_time(np.float64(whole // 2 + 1), attrs["sample_period_ps"])
            assert as_csv(times) == columns[name + "_us"]
    finally:
        written.close()


@pytest.mark.parametrize("format", FORMATS)
def test_a_range_of_replay_data_is_a_slice_of_the_whole(samples: Dict[str, Path], tmp_path: Path,
                                                        format: str) -> None:
    """--between with --replay: the merged rows (and their envelope halves) whose row x sample period lies in
    the range, as the whole replay export holds them, and the CSV's rows of the same range."""
    source = str(samples["sav"])
    whole = Export(exported(source, "--replay", "--format", format, "-o", str(tmp_path / "whole")))
    part = Export(exported(source, "--replay", "--format", format, "--between", "1m,2.5m", "-o",
                           str(tmp_path / "part")))
    csv_part = csv_columns(exported(source, "--replay", "--between", "1m,2.5m", "-o", str(tmp_path / "p.csv")))
    try:
        for name in whole.channels():
            attrs = part.attrs(name)
            period = attrs["sample_period"]
            first = attrs["first_sample"]
            codes = part.array(name, "codes")[0]
            assert len(codes) > 0
            assert first * period >= 1e-3 - 1e-12 and (first - 1) * period < 1e-3
            assert (first + len(codes) - 1) * period <= 2.5e-3 + 1e-12
            assert (first + len(codes)) * period > 2.5e-3
            assert np.array_equal(codes, whole.array(name, "codes")[0][first: first + len(codes)])
            assert np.array_equal(part.array(name, "envelope")[0],
                                  whole.array(name, "envelope")[0][:, first: first + len(codes)])
            assert as_csv(readme_volts(codes, attrs)) == csv_part[name]
    finally:
        whole.close()
        part.close()


RANGE_REFUSALS = [
    ("beyond the record", "0,1", "the range ends at 1s, beyond the end of CH1's record at",
     "范围的终点 1s 超出了 CH1 记录的末尾"),
    ("before the record", "-1m,1m", "the range starts before the record's first sample",
     "范围的起点位于记录的第一个采样点之前"),
    ("between two samples", "1.001m,1.002m", "the range holds no samples.", "该范围内没有采样点。"),
]


@pytest.mark.parametrize("format", ["csv", *FORMATS])
@pytest.mark.parametrize("what,between,english,chinese", RANGE_REFUSALS, ids=[row[0] for row in RANGE_REFUSALS])
def test_a_refused_range_says_why_in_the_chosen_language(samples: Dict[str, Path], tmp_path: Path, format: str,
                                                          what: str, between: str, english: str,
                                                          chinese: str) -> None:
    """The export's own words for a range (never a measurement's "gate"), in English and with --lang zh-Hans."""
    source = str(samples["sav"])  # 5 µs per sample: nothing between 1.001 ms and 1.002 ms
    for language, text in ((None, english), ("zh-Hans", chinese)):
        flags = ["--lang", language] if language else []
        done = export(source, "--format", format, "--between", between, "-o", str(tmp_path / "out"), *flags)
        assert done.returncode == 1
        assert f"{Path(source).name}: {text}" in done.stderr, done.stderr
        assert "gate" not in done.stderr
    assert os.listdir(tmp_path) == []
