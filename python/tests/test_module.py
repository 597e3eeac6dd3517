"""The module against scopeline-cli on generated files of every family."""

from __future__ import annotations

import concurrent.futures
import math
import os
import shutil
from pathlib import Path
from typing import Any, Dict, List

import numpy as np
import pytest

import scopeline
from conftest import FAMILIES, cli_json, cli_json_lines, decode_png, run_cli, wavegen_file

REPLAY = [False, True]


@pytest.mark.parametrize("replay", REPLAY)
@pytest.mark.parametrize("family", FAMILIES)
def test_info_equals_the_tools_document(samples: Dict[str, Path], family: str, replay: bool) -> None:
    path = str(samples[family])
    expected = cli_json("info", "--json", path, *(["--replay"] if replay else []))
    with scopeline.open(path, replay=replay) as f:
        assert f.info == expected
        assert len(f.frames) == len(expected["frames"])


@pytest.mark.parametrize("replay", REPLAY)
@pytest.mark.parametrize("family", FAMILIES)
def test_codes_equal_the_tools_codes(samples: Dict[str, Path], family: str, replay: bool) -> None:
    path = str(samples[family])
    expected = cli_json("info", "--json", "--codes", path, *(["--replay"] if replay else []))
    with scopeline.open(path, replay=replay) as f:
        for frame, frame_json in zip(f.frames, expected["frames"]):
            channels = frame.channels
            assert [c.name for c in channels] == [c["name"] for c in frame_json["channels"]]
            for channel, channel_json in zip(channels, frame_json["channels"]):
                assert channel.index == channel_json["index"]
                if family == "wfr":
                    # Screen images: the tool lists no codes, and the module refuses rather than hand out
                    # an empty array (test_bad_input).
                    assert channel_json["codes"] == []
                    continue
                assert channel.codes.dtype.name == "int16"
                assert channel.codes.tolist() == channel_json["codes"]


# Families whose frames hold samples to measure (a .wfr holds screen images).
MEASURED = ["sav", "rec", "dat", "uwr", "wf"]


@pytest.mark.parametrize("replay", REPLAY)
@pytest.mark.parametrize("family", MEASURED)
def test_measure_equals_the_tools_objects(samples: Dict[str, Path], family: str, replay: bool) -> None:
    path = str(samples[family])
    extra = ["--replay"] if replay else []
    with scopeline.open(path, replay=replay) as f:
        for frame in f.frames:
            expected = cli_json("measure", "--json", "--frame", str(frame.number), path, *extra)
            assert frame.measure() == expected["channels"]
            for channel in frame.channels:
                one = cli_json("measure", "--json", "--frame", str(frame.number), "--channel",
                               str(channel.position), path, *extra)
                assert frame.measure(channel.position) == one["channels"]
                assert frame.measure(channel) == one["channels"]
            # Measuring one channel leaves nothing behind: every channel again.
            assert frame.measure() == expected["channels"]


@pytest.mark.parametrize("family", MEASURED)
def test_every_frame_and_statistics_equal_the_tools_rows(samples: Dict[str, Path], family: str) -> None:
    path = str(samples[family])
    with scopeline.open(path) as f:
        assert f.measure_frames() == cli_json_lines("measure", "--all-frames", "--json", path)
        assert f.measure_frames(channel=1, jobs=1) == cli_json_lines("measure", "--all-frames", "--json",
                                                                     "--channel", "1", path)
        last = str(len(f.frames))
        assert f.statistics(frame=len(f.frames)) == cli_json_lines("measure", "--stats", "--json", "--frame",
                                                                   last, path)


def _spectrum_rows(hertz: "np.ndarray", volts: "np.ndarray") -> List[str]:
    """The rows the tool's spectrum CSV prints for these arrays: %.12g hertz, %.6g volts."""
    return [f"{f:.12g},{v:.6g}" for f, v in zip(hertz.tolist(), volts.tolist())]


@pytest.mark.parametrize("full", [False, True])
@pytest.mark.parametrize("window", ["hanning", "blackman", "hamming", "rectangle"])
@pytest.mark.parametrize("family", ["sav", "rec", "dat", "uwr", "wf"])
def test_spectrum_equals_the_tools_table(samples: Dict[str, Path], family: str, window: str,
                                        full: bool) -> None:
    path = str(samples[family])
    with scopeline.open(path) as f:
        for channel in f.frames[0].channels:
            done = run_cli("spectrum", "--csv", "--window", window, "--channel", str(channel.position),
                           *(["--full"] if full else []), path)
            assert done.returncode == 0, done.stderr.decode()
            lines = done.stdout.decode().splitlines()
            assert lines[0] == f"frequency_hz,{channel.name}_v"
            hertz, volts = channel.spectrum(window=window, full=full)
            assert hertz.dtype == volts.dtype == np.float64
            assert _spectrum_rows(hertz, volts) == lines[1:]


def test_whole_record_spectrum_finds_a_sine(tmp_path: Path) -> None:
    # 40 whole periods of a sine of 100 codes' amplitude at 1 mV per code, 1 us per sample: a rectangle
    # window puts the whole line in bin 40, at 40 / (4000 x 1 us) = 10 kHz, with 0.1 V / sqrt(2) RMS.
    count, periods, amplitude = 4000, 40, 100
    codes = [int(round(amplitude * math.sin(2 * math.pi * periods * i / count))) for i in range(count)]
    path = wavegen_file(tmp_path / "sine.sav", {"frames": [{"channels": [{
        "zeroCode": 0, "voltsPerDiv": 25000, "samplePeriod": 1000000, "timePerDiv": 50000000,
        "codes": codes}]}], "vPointsPerDiv": 25})
    with scopeline.open(path) as f:
        channel = f.frames[0].channels[0]
        assert channel.volts_per_code == pytest.approx(1e-3)
        hertz, volts = channel.spectrum(window="rectangle", full=True)
    assert len(hertz) == count // 2 + 1
    peak = int(np.argmax(volts))
    assert hertz[peak] == pytest.approx(10e3)
    assert volts[peak] == pytest.approx(0.1 / math.sqrt(2), rel=1e-3)


def test_volts_and_times_are_the_scaled_codes(tmp_path: Path) -> None:
    # Known codes about a zero code of 100 at 2 V per division of 25 codes (80 mV per code), 5 us per sample.
    codes = [100, 125, 75, 150, 101, 99, 200, 3]
    path = wavegen_file(tmp_path / "known.sav", {"vPointsPerDiv": 25, "frames": [{"channels": [{
        "zeroCode": 100, "voltsPerDiv": 2000000, "samplePeriod": 5000000, "timePerDiv": 250000000,
        "codes": codes}]}]})
    with scopeline.open(path) as f:
        channel = f.frames[0].channels[0]
        assert channel.zero_code == 100 and channel.probe == 1
        assert channel.sample_period == pytest.approx(5e-6)
        assert channel.volts_per_div == pytest.approx(2.0)
        assert channel.codes.tolist() == codes
        expected = (np.array(codes) - 100) * 0.08
        np.testing.assert_allclose(channel.volts(), expected, rtol=1e-6, atol=1e-9)
        np.testing.assert_allclose(channel.times(), np.arange(len(codes)) * 5e-6, rtol=1e-6)


def _csv_rows(path: Path) -> List[List[str]]:
    return [line.split(",") for line in path.read_bytes().decode().splitlines()]


@pytest.mark.parametrize("replay", REPLAY)
@pytest.mark.parametrize("family", ["sav", "rec", "dat", "uwr", "wf"])
def test_volts_and_times_are_what_the_export_writes(samples: Dict[str, Path], tmp_path: Path, family: str,
                                                    replay: bool) -> None:
    path = str(samples[family])
    target = tmp_path / "tool.csv"
    done = run_cli("export", path, "-o", str(target), "--time", *(["--replay"] if replay else []))
    assert done.returncode == 0, done.stderr.decode()
    rows = _csv_rows(target)
    with scopeline.open(path, replay=replay) as f:
        channels = f.frames[0].channels
        for position, channel in enumerate(channels):
            volts, times = channel.volts(), channel.times()
            assert len(volts) == len(times) == len(rows) - 1
            column = [row[2 * position + 1] for row in rows[1:]]
            seconds = [row[2 * position] for row in rows[1:]]
            # The export prints a few significant digits of the same numbers.
            np.testing.assert_allclose(volts, np.array(column, dtype=float), rtol=1e-5, atol=1e-6)
            np.testing.assert_allclose(times * 1e6, np.array(seconds, dtype=float), rtol=1e-5, atol=1e-6)


EXPORTS = [
    ({}, []),
    ({"time": True}, ["--time"]),
    ({"time": True, "time_zero_middle": True}, ["--time", "--time-zero-middle"]),
    ({"channels": [1, 3]}, ["--channels", "1,3"]),
    ({"frame": 2}, ["--frame", "2"]),
    ({"all_frames": True, "time": True}, ["--all-frames", "--time"]),
]


@pytest.mark.parametrize("options,arguments", EXPORTS)
@pytest.mark.parametrize("family", ["sav", "uwr", "wfr"])
def test_export_writes_the_tools_file(samples: Dict[str, Path], tmp_path: Path, family: str,
                                      options: Dict[str, Any], arguments: List[str]) -> None:
    path = str(samples[family])
    with scopeline.open(path) as f:
        if options.get("frame", 1) > len(f.frames):
            pytest.skip("the sample has one frame")
        written = f.export_csv(tmp_path / "module.csv", **options)
    assert written == [str(tmp_path / "module.csv")]
    done = run_cli("export", path, "-o", str(tmp_path / "tool.csv"), *arguments)
    assert done.returncode == 0, done.stderr.decode()
    assert (tmp_path / "module.csv").read_bytes() == (tmp_path / "tool.csv").read_bytes()


@pytest.mark.parametrize("name", ['"quoted.csv', "tab\there.csv", "back\\slash.csv", "plain.csv"])
def test_export_returns_the_paths_it_wrote(samples: Dict[str, Path], tmp_path: Path, name: str) -> None:
    # The paths themselves, not the escaped text the tool prints; a second export to the same name takes a
    # numbered name and says so.
    with scopeline.open(samples["sav"]) as f:
        first = f.export_csv(tmp_path / name)
        second = f.export_csv(tmp_path / name)
    stem, suffix = os.path.splitext(name)
    assert first == [str(tmp_path / name)]
    assert second == [str(tmp_path / f"{stem}_2{suffix}")]
    assert all(os.path.isfile(path) for path in first + second)


RENDERS = [
    ({}, []),
    ({"channel": 2}, ["--channel", "2"]),
    ({"frame": 2, "size": (640, 360)}, ["--frame", "2", "--size", "640x360"]),
    ({"view": "spectrum", "window": "hanning"}, ["--view", "spectrum", "--window", "hanning"]),
    ({"filter": "low:2k", "view": "filter-contrast"}, ["--filter", "low:2k", "--view", "filter-contrast"]),
    ({"zoom": ("x", 200, 100, 500, 300)}, ["--zoom", "x:200,100,500,300"]),
    ({"cursors": (300, 600), "channel": 1}, ["--cursors", "300,600", "--channel", "1"]),
    ({"trend": "Freq"}, ["--trend", "Freq"]),
]


@pytest.mark.parametrize("options,arguments", RENDERS)
def test_render_gives_the_tools_pixels(samples: Dict[str, Path], tmp_path: Path, options: Dict[str, Any],
                                       arguments: List[str]) -> None:
    path = str(samples["sav"])
    with scopeline.open(path) as f:
        pixels = f.render(**options)
    target = tmp_path / "tool.png"
    done = run_cli("render", path, "-o", str(target), *arguments)
    assert done.returncode == 0, done.stderr.decode()
    expected = decode_png(target.read_bytes())
    assert pixels.dtype == np.uint8 and pixels.shape == expected.shape
    assert np.array_equal(pixels, expected)
    save = os.environ.get("SCOPELINE_TEST_PNG_DIR")
    if save:
        shutil.copy(target, Path(save) / f"python-render-{'-'.join(arguments) or 'default'}.png")


@pytest.mark.parametrize("family,replay", [("uwr", False), ("wfr", False), ("dat", False), ("sav", True)])
def test_render_of_every_family_gives_the_tools_pixels(samples: Dict[str, Path], tmp_path: Path, family: str,
                                                       replay: bool) -> None:
    path = str(samples[family])
    with scopeline.open(path, replay=replay) as f:
        pixels = f.render()
    target = tmp_path / "tool.png"
    done = run_cli("render", path, "-o", str(target), *(["--replay"] if replay else []))
    assert done.returncode == 0, done.stderr.decode()
    assert np.array_equal(pixels, decode_png(target.read_bytes()))


FILTERS = [
    (("low",), {"high": 2000}, "low:2000.0"),
    (("high",), {"low": "500"}, "high:500"),
    (("band",), {"low": 1000, "high": "20k"}, "band:1000.0:20k"),
]


@pytest.mark.parametrize("arguments,keywords,text", FILTERS)
def test_filter_gives_the_channels_the_filtered_view_draws(samples: Dict[str, Path], tmp_path: Path,
                                                           arguments: tuple, keywords: Dict[str, Any],
                                                           text: str) -> None:
    path = str(samples["sav"])
    with scopeline.open(path) as f:
        filtered = f.frames[0].filter(*arguments, **keywords)
        originals = f.frames[0].channels
        # The filtered channels are what the filter view draws: the module's own picture of that view
        # equals the tool's.
        pixels = f.render(filter=text, view="filter-single")
        assert [c.name for c in filtered] == [f"Filter_{c.name[:2]}_{c.name[2:]}" for c in originals]
        for channel, original in zip(filtered, originals):
            assert channel.codes.dtype.name == "int16" and len(channel.codes) == len(original.codes)
            assert len(channel.volts()) == len(channel.times()) == len(channel.codes)
    done = run_cli("render", path, "-o", str(tmp_path / "t.png"), "--filter", text, "--view", "filter-single")
    assert done.returncode == 0, done.stderr.decode()
    assert np.array_equal(pixels, decode_png((tmp_path / "t.png").read_bytes()))


def test_a_low_pass_filter_keeps_a_slow_sine_and_removes_a_fast_one(tmp_path: Path) -> None:
    # 1 kHz plus 40 kHz at 1 MS/s: a 5 kHz low-pass keeps the first and takes the second away.
    count = 10000
    t = np.arange(count) * 1e-6
    codes = np.round(60 * np.sin(2 * np.pi * 1e3 * t) + 30 * np.sin(2 * np.pi * 40e3 * t)).astype(int)
    path = wavegen_file(tmp_path / "mix.sav", {"vPointsPerDiv": 25, "frames": [{"channels": [{
        "zeroCode": 0, "voltsPerDiv": 25000, "samplePeriod": 1000000, "timePerDiv": 200000000,
        "codes": codes.tolist()}]}]})
    with scopeline.open(path) as f:
        (filtered,) = f.frames[0].filter("low", high=5000)
    volts = filtered.volts()
    slow = 0.060 * np.sin(2 * np.pi * 1e3 * t)
    middle = slice(count // 4, 3 * count // 4)
    # What is left of the fast sine (30 mV) is small beside the slow one it leaves (60 mV).
    assert np.max(np.abs(volts[middle] - slow[middle])) < 0.012


def test_threads_share_one_file(samples: Dict[str, Path]) -> None:
    path = str(samples["sav"])
    with scopeline.open(path) as f:
        expected = [frame.measure(c.position) for frame in f.frames for c in frame.channels]

        def work(_: int) -> list:
            return [frame.measure(c.position) for frame in f.frames for c in frame.channels]

        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            results = list(pool.map(work, range(8)))
    assert all(result == expected for result in results)


def test_a_name_that_is_not_utf8_opens_measures_and_exports(samples: Dict[str, Path], tmp_path: Path) -> None:
    # A Latin-1 name, as older archives hold: the bytes are not UTF-8, and the tool takes them as they are.
    folder = os.fsencode(tmp_path)
    path = folder + b"/caf\xe9.sav"
    shutil.copyfile(samples["sav"], path)
    expected = cli_json_lines("measure", "--all-frames", "--json", path)
    with scopeline.open(path) as f:
        assert f.measure_frames() == expected
        written = f.export_csv(folder + b"/caf\xe9.csv")
    assert [os.fsencode(name) for name in written] == [folder + b"/caf\xe9.csv"]
    done = run_cli("export", path, "-o", folder + b"/tool.csv")
    assert done.returncode == 0, done.stderr
    with open(folder + b"/caf\xe9.csv", "rb") as written, open(folder + b"/tool.csv", "rb") as tool:
        assert written.read() == tool.read()
