"""Codes without copies: in replay storage the arrays lie inside the mapping of the file, and they keep it
alive after the File is closed and dropped; the mapping goes with the last array."""

from __future__ import annotations

import gc
from pathlib import Path
from typing import Dict, List, Tuple

import numpy as np
import pytest

import scopeline


def mappings_of(path: Path) -> List[Tuple[int, int]]:
    """The address ranges this process maps the file at."""
    ranges = []
    target = str(path.resolve())
    with open("/proc/self/maps") as maps:
        for line in maps:
            fields = line.split(maxsplit=5)
            if len(fields) == 6 and fields[5].strip() == target:
                start, end = (int(a, 16) for a in fields[0].split("-"))
                ranges.append((start, end))
    return ranges


def lies_within(array: np.ndarray, ranges: List[Tuple[int, int]]) -> bool:
    first = array.ctypes.data
    last = first + array.nbytes
    return any(start <= first and last <= end for start, end in ranges)


@pytest.mark.parametrize("family", ["sav", "rec", "uwr", "wf"])
def test_replay_codes_lie_in_the_mapping_and_outlive_the_file(samples: Dict[str, Path], family: str) -> None:
    path = samples[family]
    f = scopeline.open(path, replay=True)
    codes = [c.codes for frame in f.frames for c in frame.channels]
    copies = [c.copy() for c in codes]
    assert mappings_of(path), "the replay load maps the file"
    assert all(lies_within(c, mappings_of(path)) for c in codes if len(c))
    assert all(not c.flags.writeable and not c.flags.owndata for c in codes)
    f.close()
    del f
    gc.collect()
    # The arrays keep the mapping: still there, still the file's codes.
    assert mappings_of(path)
    assert all(np.array_equal(c, k) for c, k in zip(codes, copies))
    del codes
    gc.collect()
    assert not mappings_of(path)


def test_codes_are_read_only_views_of_one_memory(samples: Dict[str, Path]) -> None:
    with scopeline.open(samples["sav"]) as f:
        channel = f.frames[0].channels[0]
        first, second = channel.codes, channel.codes
        assert np.shares_memory(first, second)
        with pytest.raises(ValueError):
            first[0] = 1
    # Closed: the arrays stay valid, the frames do not.
    assert first[:4].tolist() == second[:4].tolist()
    with pytest.raises(ValueError, match="closed"):
        channel.codes
    with pytest.raises(ValueError, match="closed"):
        f.frames


def test_a_closed_file_refuses_every_call(samples: Dict[str, Path]) -> None:
    f = scopeline.open(samples["sav"])
    frame = f.frames[0]
    channel = frame.channels[0]
    f.close()
    assert f.closed
    f.close()  # twice is fine
    calls = [lambda: f.info, lambda: f.measure_frames(), lambda: f.statistics(), lambda: f.render(),
             lambda: frame.measure(), lambda: frame.filter("low", high=1000), lambda: channel.volts(),
             lambda: channel.times(), lambda: channel.spectrum()]
    for call in calls:
        with pytest.raises(ValueError, match="closed"):
            call()
