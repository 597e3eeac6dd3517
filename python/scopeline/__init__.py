"""Scopeline in Python: oscilloscope waveform files as numpy arrays, measured by Scopeline's own core.

Open a file, look at its frames and channels, and measure them::

    import scopeline

    with scopeline.open("capture.sav") as f:
        print(f.info["file"]["deviceModel"], len(f.frames), "frames")
        ch = f.frames[0].channels[0]
        print(ch.name, ch.codes[:8], ch.volts()[:8])
        for channel in f.frames[0].measure():
            print(channel["name"], channel["measurements"][0])

Every number is the one ``scopeline-cli`` prints for the same file: the module calls the same loaders,
measurements and writers. Failures are exceptions: :class:`LoadError` for a file that does not load,
``ValueError`` for a bad argument, ``OSError`` for a file that cannot be read or written.
"""

from __future__ import annotations

import errno
import json
import os
from typing import Any, Dict, Iterator, List, Optional, Sequence, Tuple, Union, overload

import numpy as np

from . import _core

__all__ = ["open", "File", "Frame", "Channel", "FilteredChannel", "LoadError"]

PathLike = Union[str, "os.PathLike[str]"]
Between = Union[None, str, Tuple[float, float]]
Frequency = Union[float, int, str]

# The filter kinds and the text `--filter` gives each.
_FILTER_KINDS = {"low": "low", "lowpass": "low", "low-pass": "low", "high": "high", "highpass": "high",
                 "high-pass": "high", "band": "band", "bandpass": "band", "band-pass": "band"}


class LoadError(Exception):
    """A waveform file that did not load.

    ``code`` is the load result (1 the file could not be read, 2 a file of another format, 4 an unsupported
    version, 5 a bad data kind, 6 damaged or truncated data, 7 a bad header size, 8 no frames; -1 a name whose
    extension no reader takes) and ``reason`` the text ``scopeline-cli`` prints after the file's name.
    """

    def __init__(self, path: str, code: int, reason: str) -> None:
        super().__init__(f"{path}: {reason}")
        self.path = path
        self.code = code
        self.reason = reason


# The file information's data kind of a file whose frames are screen images, not samples.
_SCREEN_IMAGE_DATA_KIND = 2


def _identity(path: str) -> Tuple[int, int, int, int]:
    """What tells one version of a file from another: device, inode, size and modification time."""
    status = os.stat(path)
    return (status.st_dev, status.st_ino, status.st_size, status.st_mtime_ns)


def _position(value: Any, what: str) -> int:
    """A whole number (not a bool), as an index or a position."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    return int(value)


def _frequency_text(value: Frequency, what: str) -> str:
    """A cut-off as ``--filter`` takes it: a number of hertz, or a text such as "2.5k" or "10MHz"."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"{what} must be a frequency in hertz or a text such as '2.5k', not "
                        f"{type(value).__name__}")
    return repr(float(value))


def _filter_text(kind: str, low: Optional[Frequency], high: Optional[Frequency]) -> str:
    """The ``--filter`` text of a filter: "low:F", "high:F" or "band:F1:F2"."""
    if not isinstance(kind, str):
        raise TypeError(f"kind must be 'low', 'high' or 'band', not {type(kind).__name__}")
    name = _FILTER_KINDS.get(kind.lower())
    if name is None:
        raise ValueError(f"{kind!r} is not a filter kind: 'low' (low-pass), 'high' (high-pass) or 'band'")
    if name == "low":
        if high is None or low is not None:
            raise ValueError("a low-pass filter takes its cut-off as high= (the upper edge of the pass band)")
        return "low:" + _frequency_text(high, "high")
    if name == "high":
        if low is None or high is not None:
            raise ValueError("a high-pass filter takes its cut-off as low= (the lower edge of the pass band)")
        return "high:" + _frequency_text(low, "low")
    if low is None or high is None:
        raise ValueError("a band-pass filter takes both edges of its pass band, low= and high=")
    return "band:" + _frequency_text(low, "low") + ":" + _frequency_text(high, "high")


class FilteredChannel:
    """A channel the filter computed: its own codes, their volts and times, and the settings of
    :class:`Channel` (``name`` is the filtered copy's, such as "Filter_CH_1")."""

    def __init__(self, computed: Dict[str, Any]) -> None:
        self.name: str = computed["name"]
        self.index: int = computed["index"]
        self.count: int = computed["count"]
        self.sample_period: Optional[float] = computed["sample_period"]
        self.volts_per_code: Optional[float] = computed["volts_per_code"]
        self.volts_per_div: float = computed["volts_per_div"]
        self.time_per_div: float = computed["time_per_div"]
        self.probe: int = computed["probe"]
        self.zero_code: int = computed["zero_code"]
        self.inverted: bool = computed["inverted"]
        self.codes: np.ndarray = computed["codes"]
        self._volts: np.ndarray = computed["volts"]
        self._times: np.ndarray = computed["times"]

    def volts(self) -> np.ndarray:
        """The filtered values in volts, as the CSV export writes them."""
        return self._volts

    def times(self) -> np.ndarray:
        """The time of each value in seconds from the first sample."""
        return self._times

    def __repr__(self) -> str:
        return f"<scopeline.FilteredChannel {self.name}: {self.count} codes>"


class Channel:
    """One channel of a frame: its sample codes, their volts and times, and its settings.

    The settings come in seconds and volts: ``sample_period`` (None when the file gives none),
    ``volts_per_code`` (None likewise), ``volts_per_div`` (probe included), ``time_per_div``, ``probe``
    (the attenuation factor, 10 for a 10X probe), ``zero_code`` (the code of 0 V) and ``inverted``.
    """

    def __init__(self, file: "File", frame: "Frame", position: int) -> None:
        self._file = file
        self._frame = frame
        self._position = position
        settings = file._core_checked().channel_settings(frame._position, position)
        self.name: str = settings["name"]
        self.index: int = settings["index"]
        self.count: int = settings["count"]
        self.sample_period: Optional[float] = settings["sample_period"]
        self.volts_per_code: Optional[float] = settings["volts_per_code"]
        self.volts_per_div: float = settings["volts_per_div"]
        self.time_per_div: float = settings["time_per_div"]
        self.probe: int = settings["probe"]
        self.zero_code: int = settings["zero_code"]
        self.inverted: bool = settings["inverted"]

    @property
    def position(self) -> int:
        """The channel's position in its frame, from 1 (what ``--channel`` takes)."""
        return self._position + 1

    @property
    def frame(self) -> "Frame":
        """The frame the channel belongs to."""
        return self._frame

    @property
    def codes(self) -> np.ndarray:
        """The raw sample codes as a read-only ``int16`` array.

        The array shares the file's memory instead of copying it (in replay storage it lies inside the
        mapping of the file itself) and keeps that memory alive as long as it lives, even after the File is
        closed.
        """
        return self._file._samples_core().codes(self._frame._position, self._position)

    def volts(self) -> np.ndarray:
        """The channel's values in volts (float64), exactly as the CSV export writes them.

        In replay storage each value merges the two envelope halves as the export does, so there are half as
        many values as codes.
        """
        return self._file._samples_core().volts(self._frame._position, self._position)

    def times(self) -> np.ndarray:
        """The time of each value of :meth:`volts` in seconds from the first sample, as the export writes
        it."""
        return self._file._samples_core().times(self._frame._position, self._position)

    def spectrum(self, window: str = "hanning", full: bool = False) -> Tuple[np.ndarray, np.ndarray]:
        """The channel's spectrum as ``scopeline-cli spectrum`` computes it: ``(hertz, volts_rms)`` arrays.

        Without ``full`` it is the spectrum view's (1024 points of the frame); with ``full`` the spectrum of
        the whole record (count / 2 + 1 points). ``window`` is "hanning", "hamming", "blackman" or
        "rectangle".
        """
        if not isinstance(window, str):
            raise TypeError(f"window must be a str, not {type(window).__name__}")
        core = self._file._core_current()
        return core.spectrum(self._frame.number, self.position, window, bool(full))

    def __repr__(self) -> str:
        return f"<scopeline.Channel {self.name} of frame {self._frame.number}: {self.count} codes>"


class Frame:
    """One frame of a file: its channels and their measurements. ``number`` counts from 1."""

    def __init__(self, file: "File", position: int) -> None:
        self._file = file
        self._position = position
        self._channels: Optional[List[Channel]] = None

    @property
    def number(self) -> int:
        """The frame's number from 1, as ``--frame`` counts."""
        return self._position + 1

    @property
    def channels(self) -> List[Channel]:
        """The frame's channels in the file's order."""
        if self._channels is None:
            count = self._file._core_checked().channel_count(self._position)
            self._channels = [Channel(self._file, self, i) for i in range(count)]
        return list(self._channels)

    def measure(self, channel: Union[None, int, Channel] = None,
                between: Between = None) -> List[Dict[str, Any]]:
        """The 27 automatic measurements of the frame, as ``scopeline-cli measure --json`` gives them.

        Returns one dict per measured channel: ``{"name", "index", "measurements": [{"id", "name", "value",
        "unit", "text"}, ...]}``, values in volts, seconds and hertz (None for an invalid result).
        ``channel`` picks one channel (a Channel or its position from 1); ``between`` measures only the
        samples between two times in seconds, ``(start, end)`` or the ``--between`` text ``"1m,2.5m"``.
        """
        core = self._file._core_current()
        text = core.measure_json(self.number, self._file._channel_position(self, channel), between)
        return json.loads(text)["channels"]

    def filter(self, kind: str, low: Optional[Frequency] = None,
               high: Optional[Frequency] = None) -> List[FilteredChannel]:
        """The frame's channels filtered as the filter dialog (and ``render --filter``) filters them.

        ``kind`` is "low" (low-pass: give ``high``, the cut-off), "high" (high-pass: give ``low``) or "band"
        (give both edges). Frequencies are hertz, or texts as the tool takes them ("2.5k", "10MHz"). A cut-off
        the file's sampling does not allow raises ``ValueError`` with the reason.
        """
        text = _filter_text(kind, low, high)
        return [FilteredChannel(c) for c in self._file._core_current().filter(self.number, text)]

    def __repr__(self) -> str:
        return f"<scopeline.Frame {self.number} of {self._file.path!r}>"


class _Frames(Sequence[Frame]):
    """The frames of a file, made when first used."""

    def __init__(self, file: "File", count: int) -> None:
        self._file = file
        self._count = count
        self._made: Dict[int, Frame] = {}

    def __len__(self) -> int:
        return self._count

    @overload
    def __getitem__(self, index: int) -> Frame: ...

    @overload
    def __getitem__(self, index: slice) -> List[Frame]: ...

    def __getitem__(self, index: Union[int, slice]) -> Union[Frame, List[Frame]]:
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(self._count))]
        position = _position(index, "a frame index")
        if position < 0:
            position += self._count
        if not 0 <= position < self._count:
            raise IndexError(f"frame index {index} out of range: the file has {self._count} frames")
        if position not in self._made:
            self._made[position] = Frame(self._file, position)
        return self._made[position]

    def __iter__(self) -> Iterator[Frame]:
        return (self[i] for i in range(self._count))


class File:
    """A loaded waveform file. Use :func:`open` to make one; it is a context manager.

    ``close()`` lets the file go: its frames can no longer be used, but arrays of codes taken earlier stay
    valid (they keep the file's memory alive until they are gone). Measurements, spectra, filters, pictures
    and exports read the file again from its path; they raise ``OSError`` once the file changed on disk
    since it was opened.
    """

    def __init__(self, core: Any, path: str, identity: Tuple[int, int, int, int]) -> None:
        self._core: Any = core
        self.path: str = path
        self._identity = identity
        self.replay: bool = core.replay
        self._info: Optional[Dict[str, Any]] = None
        self._frames = _Frames(self, core.frame_count())

    def _core_checked(self) -> Any:
        if self._core is None:
            raise ValueError("I/O operation on a closed scopeline.File")
        return self._core

    def _core_current(self) -> Any:
        """The core, for a call that reads the file again from its path (measurements, spectra, filters,
        pictures, exports): refused with ``OSError`` when the file on disk is no longer the one opened, so
        that no call mixes numbers of two versions of it."""
        core = self._core_checked()
        if _identity(self.path) != self._identity:
            raise OSError(errno.ESTALE, "the file changed since it was opened; open it again", self.path)
        return core

    def _samples_core(self) -> Any:
        """The core, for a call that reads a channel's samples: refused for a frame of screen images."""
        core = self._core_checked()
        if self.info["file"]["dataKind"] == _SCREEN_IMAGE_DATA_KIND:
            raise ValueError("the frame holds a screen image, not samples")
        return core

    def _channel_position(self, frame: Frame, channel: Union[None, int, Channel]) -> int:
        """The position from 1 (0 every channel) that ``--channel`` would take."""
        if channel is None:
            return 0
        if isinstance(channel, Channel):
            if channel._file is not self:
                raise ValueError("the channel belongs to another file")
            return channel.position
        position = _position(channel, "channel")
        count = self._core_checked().channel_count(frame._position)
        if not 1 <= position <= count:
            raise ValueError(f"channel {position} does not exist: the frame has {count} channels "
                             "(channels count from 1)")
        return position

    @property
    def info(self) -> Dict[str, Any]:
        """What ``scopeline-cli info --json`` prints for the file, as a dict ("file" and "frames")."""
        if self._info is None:
            self._info = json.loads(self._core_checked().info_json(False))
        return self._info

    @property
    def frames(self) -> Sequence[Frame]:
        """The file's frames; ``frames[0]`` is frame 1."""
        self._core_checked()
        return self._frames

    def _frame_number(self, frame: Union[int, Frame]) -> int:
        if isinstance(frame, Frame):
            return frame.number
        number = _position(frame, "frame")
        if not 1 <= number <= len(self._frames):
            raise ValueError(f"frame {number} does not exist: the file has {len(self._frames)} frames "
                             "(frames count from 1)")
        return number

    def _every_frame(self, channel: Union[None, int, Channel], frame: Union[int, Frame], between: Between,
                     jobs: int, statistics: bool) -> List[Dict[str, Any]]:
        number = self._frame_number(frame)
        position = self._channel_position(self._frames[number - 1], channel)
        jobs = _position(jobs, "jobs")
        if jobs < 0:
            raise ValueError("jobs must be 0 (every core) or more")
        text = self._core_current().frame_rows_json(number, position, between, jobs, statistics)
        return [json.loads(line) for line in text.splitlines() if line]

    def measure_frames(self, channel: Union[None, int, Channel] = None, between: Between = None,
                       jobs: int = 0) -> List[Dict[str, Any]]:
        """The measurements of every frame, as ``scopeline-cli measure --all-frames --json`` gives them.

        One dict per frame, channel and parameter: ``{"file", "frame", "channel", "id", "name", "value",
        "unit"}``. ``channel`` picks one channel (its position from 1), ``between`` a stretch of each record
        (``(start, end)`` in seconds), ``jobs`` the worker threads (0: every core).
        """
        return self._every_frame(channel, 1, between, jobs, False)

    def statistics(self, channel: Union[None, int, Channel] = None, frame: Union[int, Frame] = 1,
                   between: Between = None, jobs: int = 0) -> List[Dict[str, Any]]:
        """The statistics of each parameter over every frame, as ``measure --stats --json`` gives them.

        One dict per channel and parameter: ``{"file", "channel", "id", "name", "unit", "current", "min",
        "max", "mean", "std", "count", "invalid", "min_frame", "max_frame"}``; ``frame`` is the current frame.
        """
        return self._every_frame(channel, frame, between, jobs, True)

    def render(self, view: Optional[str] = None, frame: Union[int, Frame] = 1,
               channel: Union[None, int, Channel] = None, size: Tuple[int, int] = (860, 500),
               window: Optional[str] = None, filter: Optional[str] = None,  # noqa: A002 - the tool's name
               zoom: Union[None, str, Tuple[str, int, int, int, int]] = None,
               cursors: Union[None, str, Tuple[int, int]] = None,
               trend: Union[None, int, str] = None) -> np.ndarray:
        """The picture ``scopeline-cli render`` draws, as a ``(height, width, 3)`` uint8 RGB array.

        ``view`` is "original", "spectrum", "filter-contrast" or "filter-single" (None: the original view,
        or what ``window`` or ``filter`` imply, as the tool chooses). ``size`` is the window's (width,
        height); ``window`` the spectrum window; ``filter`` a filter as ``--filter`` takes it ("low:1k",
        "band:100:5k"); ``zoom`` ``(axis, x0, y0, x1, y1)`` in window pixels with axis "x", "y" or "xy";
        ``cursors`` two pixel columns; ``trend`` a parameter (0..26 or its name) drawn against frame number.
        """
        number = self._frame_number(frame)
        position = self._channel_position(self._frames[number - 1], channel)
        if not (isinstance(size, (tuple, list)) and len(size) == 2):
            raise TypeError("size must be (width, height)")
        width, height = (_position(side, "size") for side in size)
        if zoom is not None and not isinstance(zoom, str):
            axis, *corners = zoom
            zoom = f"{axis}:" + ",".join(str(_position(c, "zoom")) for c in corners)
        if cursors is not None and not isinstance(cursors, str):
            cursors = ",".join(str(_position(c, "cursors")) for c in cursors)
        texts = []
        for name, value in (("view", view), ("window", window), ("filter", filter), ("zoom", zoom),
                            ("cursors", cursors)):
            if value is not None and not isinstance(value, str):
                raise TypeError(f"{name} must be a str, not {type(value).__name__}")
            texts.append(value or "")
        if trend is None or isinstance(trend, str):
            trend_text = trend or ""
        else:
            trend_text = str(_position(trend, "trend"))
        view_text, window_text, filter_text, zoom_text, cursors_text = texts
        return self._core_current().render(view_text, number, position, f"{width}x{height}", window_text,
                                           filter_text, zoom_text, cursors_text, trend_text)

    def export_csv(self, target: PathLike, frame: Union[None, int, Frame] = None,
                   channels: Union[None, str, Sequence[int]] = None, time: bool = False,
                   time_zero_middle: bool = False, all_frames: bool = False) -> List[str]:
        """Writes the frame (or every frame) as CSV through the export's own writer, as
        ``scopeline-cli export`` does, and returns the paths written.

        ``target`` is a file, or a folder for a name made from the time. ``frame`` is the frame to write
        (None: frame 1); ``channels`` are positions from 1 (None: all); ``time`` adds a time column before
        each value column (microseconds), counted from the middle sample with ``time_zero_middle``;
        ``all_frames`` writes every frame into one file with a "frame" column first, and takes no ``frame``.
        Raises ``OSError`` when the file cannot be written.
        """
        if all_frames and frame is not None:
            raise ValueError("frame: all_frames writes every frame; give one of the two")
        text = os.fspath(target)
        if isinstance(text, bytes):
            text = os.fsdecode(text)
        if text == "-":
            raise ValueError("target must be a file or a folder; '-' (standard output) is the tool's")
        if channels is None:
            channel_text = "all"
        elif isinstance(channels, str):
            channel_text = channels
        else:
            channel_text = ",".join(str(_position(c, "channels")) for c in channels)
        number = self._frame_number(1 if frame is None else frame)
        written = self._core_current().export_csv(os.fsencode(text), number, channel_text, bool(time),
                                                  bool(time_zero_middle), bool(all_frames))
        return [os.fsdecode(path) for path in written]

    def close(self) -> None:
        """Lets the file go. Arrays of codes taken earlier stay valid; the frames can no longer be used."""
        self._core = None

    @property
    def closed(self) -> bool:
        """Whether :meth:`close` was called."""
        return self._core is None

    def __enter__(self) -> "File":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"{len(self._frames)} frames"
        return f"<scopeline.File {self.path!r}: {state}>"


def open(path: PathLike, replay: bool = False) -> File:  # noqa: A001 - the module's own open
    """Loads a waveform file (.sav, .rec, .dat, .uwr, .wf, .wfr) and returns a :class:`File`.

    With ``replay=True`` the file is loaded as the replay mode loads it: the codes stay in the mapped file
    (no copy) and each frame holds display data. Raises ``FileNotFoundError``, ``IsADirectoryError`` or
    ``PermissionError`` (all ``OSError``) when the file cannot be read, :class:`LoadError` (with ``code`` and
    ``reason``) when it is not a waveform file Scopeline reads, and ``TypeError`` for a path that is no
    path.
    """
    if isinstance(replay, (str, bytes)) or not isinstance(replay, (bool, int, np.bool_)):
        raise TypeError(f"replay must be a bool, not {type(replay).__name__}")
    text = os.fspath(path)
    if isinstance(text, bytes):
        text = os.fsdecode(text)
    # The system's own error (with its errno) for a path that is missing, a folder or unreadable. Opened
    # without waiting, so that a named pipe with no writer is refused by the loader rather than hanging here.
    if os.path.isdir(text):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), text)
    os.close(os.open(text, os.O_RDONLY | os.O_NONBLOCK))
    # The core takes the name's bytes as the system gives them: a name that is not UTF-8 (a Latin-1 name from
    # an older archive) opens as it does in the tool.
    identity = _identity(text)
    core, code, reason = _core.load(os.fsencode(text), bool(replay))
    if core is None:
        raise LoadError(text, code, reason)
    return File(core, text, identity)
