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
