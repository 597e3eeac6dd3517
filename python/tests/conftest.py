"""Fixtures of the module's tests: the built tools and waveform files they generate.

The ctest entry sets SCOPELINE_CLI and SCOPELINE_WAVEGEN to the built programs and PYTHONPATH to the built
package; run by hand, the programs are looked for in ./build.
"""

from __future__ import annotations

import json
import os
import subprocess
from pathlib import Path
from typing import Any, Dict, List

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]


def _tool(variable: str, relative: str) -> str:
    path = os.environ.get(variable) or str(ROOT / "build" / relative)
    if not os.access(path, os.X_OK):
        pytest.exit(f"{path} is not built: build the project first ({variable} names it)", returncode=1)
    return path


CLI = _tool("SCOPELINE_CLI", "tools/cli/scopeline-cli")
WAVEGEN = _tool("SCOPELINE_WAVEGEN", "tools/wavegen/scopeline-wavegen")


def run_cli(*arguments: str) -> subprocess.CompletedProcess:
    """Runs scopeline-cli and returns what it did (output as bytes)."""
    return subprocess.run([CLI, *arguments], capture_output=True, check=False)


def cli_json(*arguments: str) -> Any:
    """The one JSON document scopeline-cli prints; fails the test when the tool fails."""
    done = run_cli(*arguments)
    assert done.returncode == 0, done.stderr.decode()
    return json.loads(done.stdout)


def cli_json_lines(*arguments: str) -> List[Dict[str, Any]]:
    """The JSON lines scopeline-cli prints."""
    done = run_cli(*arguments)
    assert done.returncode == 0, done.stderr.decode()
    return [json.loads(line) for line in done.stdout.decode().splitlines() if line]


def wavegen_sample(path: Path) -> Path:
    """The wave generator's realistic sample in the format of the path's extension."""
    subprocess.run([WAVEGEN, "--sample", str(path)], check=True, capture_output=True)
    return path


def wavegen_file(path: Path, description: Dict[str, Any]) -> Path:
    """A file the wave generator writes from a JSON description."""
    spec = path.with_suffix(path.suffix + ".json")
    spec.write_text(json.dumps(description))
    subprocess.run([WAVEGEN, str(spec), str(path)], check=True, capture_output=True)
    return path


# One sample of every file family the readers take: the extension names the format.
FAMILIES = ["sav", "rec", "dat", "uwr", "wf", "wfr"]


@pytest.fixture(scope="session")
def samples(tmp_path_factory: pytest.TempPathFactory) -> Dict[str, Path]:
    """The wave generator's sample of every family, by extension."""
    folder = tmp_path_factory.mktemp("samples")
    return {family: wavegen_sample(folder / f"sample.{family}") for family in FAMILIES}


def decode_png(data: bytes) -> np.ndarray:
    """The RGB pixels of an 8-bit, non-interlaced PNG (RGB or RGBA) as a (height, width, 3) uint8 array."""
    import struct
    import zlib

    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    position = 8
    header = b""
    compressed = bytearray()
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    assert depth == 8 and colour in (2, 6) and interlace == 0, "a PNG layout these tests do not read"
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(bytes(compressed))
    rows = bytearray()
    previous = [0] * stride
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], list(line[1:])
        if kind == 0:
            out = row
        elif kind == 1:
            out = row
            for x in range(channels, stride):
                out[x] = (out[x] + out[x - channels]) & 0xFF
        elif kind == 2:
            out = [(r + u) & 0xFF for r, u in zip(row, previous)]
        elif kind == 3:
            out = row
            for x in range(stride):
                left = out[x - channels] if x >= channels else 0
                out[x] = (out[x] + ((left + previous[x]) >> 1)) & 0xFF
        else:
            out = row
            for x in range(stride):
                left = out[x - channels] if x >= channels else 0
                up = previous[x]
                corner = previous[x - channels] if x >= channels else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predicted = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                out[x] = (out[x] + predicted) & 0xFF
        rows += bytes(out)
        previous = out
    pixels = np.frombuffer(bytes(rows), dtype=np.uint8).reshape(height, width, channels)
    return pixels[:, :, :3].copy()
