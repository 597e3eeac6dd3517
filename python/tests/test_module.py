"""The module against scopeline-cli on generated files of every family."""

from __future__ import annotations

from pathlib import Path
from typing import Dict

import pytest

import scopeline
from conftest import FAMILIES, cli_json, cli_json_lines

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
