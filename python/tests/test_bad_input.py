"""Bad input gives exceptions with the reasons the tool gives, never a crash or an empty result."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path
from typing import Any, Callable, Dict

import pytest

import scopeline
from conftest import run_cli


def damaged(samples: Dict[str, Path], folder: Path, family: str, keep: int) -> Path:
    """The family's sample cut after `keep` bytes."""
    path = folder / f"cut.{family}"
    path.write_bytes(samples[family].read_bytes()[:keep])
    return path


def test_missing_paths_and_folders_are_os_errors(tmp_path: Path) -> None:
    with pytest.raises(FileNotFoundError):
        scopeline.open(tmp_path / "none.sav")
    with pytest.raises(IsADirectoryError):
        scopeline.open(tmp_path)


def test_a_named_pipe_is_refused_with_the_tools_reason(tmp_path: Path) -> None:
    # Opening a pipe for reading waits for a writer; the module must refuse it instead, as the tool does.
    # Run in a child process so that a hang fails the test rather than the whole suite.
    pipe = tmp_path / "pipe.sav"
    os.mkfifo(pipe)
    code = ("import sys, scopeline\n"
            "try:\n    scopeline.open(sys.argv[1])\n"
            "except scopeline.LoadError as e:\n    print(e.reason)\n")
    done = subprocess.run([sys.executable, "-c", code, str(pipe)], capture_output=True, text=True,
                          timeout=120, check=True)
    tool = run_cli("info", str(pipe))
    assert tool.returncode == 1
    assert done.stdout.strip() == tool.stderr.decode().split(": ", 1)[1].strip()


DAMAGED = [
    # family, bytes kept, the load result
    ("sav", 100, 6),
    ("dat", 40, 6),
    ("uwr", 50, 6),
    ("sav", 0, 2),
]


@pytest.mark.parametrize("family,keep,code", DAMAGED)
def test_damaged_files_are_load_errors_with_the_tools_reason(samples: Dict[str, Path], tmp_path: Path,
                                                             family: str, keep: int, code: int) -> None:
    path = damaged(samples, tmp_path, family, keep)
    with pytest.raises(scopeline.LoadError) as raised:
        scopeline.open(path)
    done = run_cli("info", str(path))
    assert done.returncode == 1
    assert done.stderr.decode().splitlines()[0] == f"{path}: {raised.value.reason}"
    assert raised.value.code == code
    assert raised.value.path == str(path)


def test_other_formats_and_names_are_load_errors(samples: Dict[str, Path], tmp_path: Path) -> None:
    wrong = tmp_path / "dat-bytes.sav"
    wrong.write_bytes(samples["dat"].read_bytes())
    with pytest.raises(scopeline.LoadError) as raised:
        scopeline.open(wrong)
    assert raised.value.code == 2
    assert "Incorrect file" in raised.value.reason
    text = tmp_path / "notes.txt"
    text.write_text("no waveform")
    with pytest.raises(scopeline.LoadError) as raised:
        scopeline.open(text)
    assert raised.value.code == -1


BAD_CALLS: Dict[str, tuple] = {
    "path of no path type": (lambda f: scopeline.open(12), TypeError),
    "replay as text": (lambda f: scopeline.open(f.path, replay="yes"), TypeError),
    "frame index as text": (lambda f: f.frames["1"], TypeError),
    "frame index beyond": (lambda f: f.frames[5], IndexError),
    "channel beyond": (lambda f: f.frames[0].measure(channel=9), ValueError),
    "channel 0": (lambda f: f.frames[0].measure(channel=0), ValueError),
    "channel as text": (lambda f: f.frames[0].measure(channel="CH1"), TypeError),
    "reversed gate": (lambda f: f.frames[0].measure(between=(2e-3, 1e-3)), ValueError),
    "gate beyond the record": (lambda f: f.frames[0].measure(between=(0, 5.0)), ValueError),
    "gate as one number": (lambda f: f.measure_frames(between=(1e-3,)), ValueError),
    "negative jobs": (lambda f: f.measure_frames(jobs=-1), ValueError),
    "statistics frame beyond": (lambda f: f.statistics(frame=3), ValueError),
    "unknown window": (lambda f: f.frames[0].channels[0].spectrum(window="kaiser"), ValueError),
    "unknown filter kind": (lambda f: f.frames[0].filter("notch", low=50), ValueError),
    "low-pass without its cut-off": (lambda f: f.frames[0].filter("low", low=50), ValueError),
    "cut-off beyond the sampling": (lambda f: f.frames[0].filter("low", high=1e12), ValueError),
    "cut-off as a list": (lambda f: f.frames[0].filter("low", high=[1]), TypeError),
    "unknown view": (lambda f: f.render(view="polar"), ValueError),
    "picture too small": (lambda f: f.render(size=(10, 10)), ValueError),
    "size of one side": (lambda f: f.render(size=(10,)), TypeError),
    "export into a missing folder": (lambda f: f.export_csv("/nonexistent-folder/x.csv"), OSError),
    "export to standard output": (lambda f: f.export_csv("-"), ValueError),
    "export of channel 9": (lambda f: f.export_csv("/tmp/x.csv", channels=[9]), ValueError),
    # The tool refuses --frame with --all-frames; a frame given beside all_frames is not silently dropped.
    "export of every frame and frame 2": (lambda f: f.export_csv("/nonexistent-folder/x.csv", frame=2,
                                                                 all_frames=True), ValueError),
}


@pytest.mark.parametrize("name", list(BAD_CALLS))
def test_bad_arguments_raise(samples: Dict[str, Path], name: str) -> None:
    call: Callable[[Any], Any]
    call, error = BAD_CALLS[name]
    with scopeline.open(samples["sav"]) as f:
        with pytest.raises(error) as raised:
            call(f)
    assert str(raised.value), "the exception says why"


def test_replay_refuses_what_the_replay_mode_offers_not(samples: Dict[str, Path]) -> None:
    with scopeline.open(samples["sav"], replay=True) as f:
        with pytest.raises(ValueError, match="replay"):
            f.frames[0].measure(between=(0, 1e-3))
        with pytest.raises(ValueError, match="replay"):
            f.frames[0].filter("low", high=1000)


def test_screen_images_have_no_samples_to_measure(samples: Dict[str, Path]) -> None:
    path = str(samples["wfr"])
    done = run_cli("measure", path)
    assert done.returncode == 1
    with scopeline.open(path) as f:
        with pytest.raises(ValueError) as raised:
            f.frames[0].measure()
    assert done.stderr.decode().splitlines()[0] == f"{path}: {raised.value}"
    # Nor samples to hand out: no silently empty arrays.
    with scopeline.open(path) as f:
        channel = f.frames[0].channels[0]
        for read in (lambda: channel.codes, channel.volts, channel.times):
            with pytest.raises(ValueError, match="the frame holds a screen image, not samples"):
                read()


CHANGED_CALLS = {
    "measure": lambda f: f.frames[0].measure(),
    "every frame": lambda f: f.measure_frames(),
    "spectrum": lambda f: f.frames[0].channels[0].spectrum(),
    "filter": lambda f: f.frames[0].filter("low", high=1000),
    "render": lambda f: f.render(),
    "export": lambda f: f.export_csv(os.path.dirname(f.path) + "/out.csv"),
}


@pytest.mark.parametrize("name", list(CHANGED_CALLS))
def test_calls_that_read_the_file_again_refuse_a_changed_or_missing_file(samples: Dict[str, Path],
                                                                        tmp_path: Path, name: str) -> None:
    # Measurements, spectra, filters, pictures and exports read the file again from its path; the arrays
    # come from the file as opened. A file replaced meanwhile would mix two versions of it.
    path = tmp_path / "changing.sav"
    path.write_bytes(samples["sav"].read_bytes())
    with scopeline.open(path) as f:
        codes = f.frames[0].channels[0].codes.copy()
        path.write_bytes(samples["sav"].read_bytes() + b"\0")
        with pytest.raises(OSError, match="changed since it was opened"):
            CHANGED_CALLS[name](f)
        path.unlink()
        with pytest.raises(FileNotFoundError):
            CHANGED_CALLS[name](f)
        assert (f.frames[0].channels[0].codes == codes).all()  # what was loaded stays readable
