# Type hints of the scopeline package (the compiled core is private: scopeline._core).
import os
from typing import Any, Dict, Iterator, List, Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

PathLike = Union[str, os.PathLike[str]]
Between = Union[None, str, Tuple[float, float]]
Frequency = Union[float, int, str]
MeasureRow = Dict[str, Any]

__all__ = ["open", "File", "Frame", "Channel", "FilteredChannel", "LoadError"]

class LoadError(Exception):
    path: str
    code: int
    reason: str
    def __init__(self, path: str, code: int, reason: str) -> None: ...

class FilteredChannel:
    name: str
    index: int
    count: int
    sample_period: Optional[float]
    volts_per_code: Optional[float]
    volts_per_div: float
    time_per_div: float
    probe: int
    zero_code: int
    inverted: bool
    codes: npt.NDArray[np.int16]
    def volts(self) -> npt.NDArray[np.float64]: ...
    def times(self) -> npt.NDArray[np.float64]: ...

class Channel:
    name: str
    index: int
    count: int
    sample_period: Optional[float]
    volts_per_code: Optional[float]
    volts_per_div: float
    time_per_div: float
    probe: int
    zero_code: int
    inverted: bool
    @property
    def position(self) -> int: ...
    @property
    def frame(self) -> Frame: ...
    @property
    def codes(self) -> npt.NDArray[np.int16]: ...
    def volts(self) -> npt.NDArray[np.float64]: ...
    def times(self) -> npt.NDArray[np.float64]: ...
    def spectrum(
        self, window: str = "hanning", full: bool = False
    ) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]: ...

class Frame:
    @property
    def number(self) -> int: ...
    @property
    def channels(self) -> List[Channel]: ...
    def measure(
        self, channel: Union[None, int, Channel] = None, between: Between = None
    ) -> List[MeasureRow]: ...
    def filter(
        self, kind: str, low: Optional[Frequency] = None, high: Optional[Frequency] = None
    ) -> List[FilteredChannel]: ...

class File:
    path: str
    replay: bool
    @property
    def info(self) -> Dict[str, Any]: ...
    @property
    def frames(self) -> Sequence[Frame]: ...
    @property
    def closed(self) -> bool: ...
    def measure_frames(
        self, channel: Union[None, int, Channel] = None, between: Between = None, jobs: int = 0
    ) -> List[MeasureRow]: ...
    def statistics(
        self,
        channel: Union[None, int, Channel] = None,
        frame: Union[int, Frame] = 1,
        between: Between = None,
        jobs: int = 0,
    ) -> List[MeasureRow]: ...
    def render(
        self,
        view: Optional[str] = None,
        frame: Union[int, Frame] = 1,
        channel: Union[None, int, Channel] = None,
        size: Tuple[int, int] = (860, 500),
        window: Optional[str] = None,
        filter: Optional[str] = None,
        zoom: Union[None, str, Tuple[str, int, int, int, int]] = None,
        cursors: Union[None, str, Tuple[int, int]] = None,
        trend: Union[None, int, str] = None,
    ) -> npt.NDArray[np.uint8]: ...
    def export_csv(
        self,
        target: PathLike,
        frame: Union[None, int, Frame] = None,
        channels: Union[None, str, Sequence[int]] = None,
        time: bool = False,
        time_zero_middle: bool = False,
        all_frames: bool = False,
    ) -> List[str]: ...
    def close(self) -> None: ...
    def __enter__(self) -> File: ...
    def __exit__(self, *exc: object) -> None: ...

def open(path: PathLike, replay: bool = False) -> File: ...
