"""The package as users meet it: its type stub, its help, and an installed copy outside the build."""

from __future__ import annotations

import ast
import inspect
import os
import subprocess
import sys
from pathlib import Path
from typing import Dict, List, Tuple

import pytest

import scopeline

PACKAGE = Path(scopeline.__file__).parent


def stub_signatures() -> Dict[str, List[Tuple[str, str]]]:
    """Every function and method of the stub: its parameters and their defaults as written."""
    tree = ast.parse((PACKAGE / "__init__.pyi").read_text())
    found: Dict[str, List[Tuple[str, str]]] = {}

    def parameters(node: ast.FunctionDef) -> List[Tuple[str, str]]:
        args = node.args.args
        defaults = [""] * (len(args) - len(node.args.defaults)) + [ast.unparse(d) for d in node.args.defaults]
        return [(a.arg, d) for a, d in zip(args, defaults)]

    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            found[node.name] = parameters(node)
        elif isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and not item.name.startswith("__"):
                    found[f"{node.name}.{item.name}"] = parameters(item)
    return found


def module_signature(name: str) -> List[Tuple[str, str]]:
    owner, _, attribute = name.rpartition(".")
    target = getattr(getattr(scopeline, owner), attribute) if owner else getattr(scopeline, attribute)
    if isinstance(target, property):
        target = target.fget
    signature = inspect.signature(target)
    return [(p.name, "" if p.default is inspect.Parameter.empty else repr(p.default))
            for p in signature.parameters.values()]


def test_the_stub_matches_the_module() -> None:
    stub = stub_signatures()
    assert "open" in stub and "File.measure_frames" in stub and "Channel.spectrum" in stub
    for name, parameters in stub.items():
        assert module_signature(name) == parameters, name
    public = {n for n in scopeline.__all__}
    classes = {n.split(".")[0] for n in stub if "." in n} | {n for n in stub if "." not in n}
    assert public <= classes | {"LoadError"}


@pytest.mark.parametrize("name", ["open", "File.render", "File.export_csv", "Frame.measure", "Frame.filter",
                                  "Channel.spectrum", "Channel.volts", "File.statistics"])
def test_help_tells_what_a_call_needs(name: str) -> None:
    owner, _, attribute = name.rpartition(".")
    target = getattr(getattr(scopeline, owner), attribute) if owner else getattr(scopeline, attribute)
    doc = inspect.getdoc(target) or ""
    assert len(doc.split()) >= 15, f"{name} has no real docstring"


def test_open_says_its_exceptions() -> None:
    doc = inspect.getdoc(scopeline.open) or ""
    for word in ("LoadError", "FileNotFoundError", "replay"):
        assert word in doc


def test_installed_package_works_outside_the_build(tmp_path: Path, samples: Dict[str, Path]) -> None:
    build = os.environ.get("SCOPELINE_BUILD_DIR")
    if not build:
        pytest.skip("SCOPELINE_BUILD_DIR names the build to install (ctest sets it)")
    prefix = tmp_path / "prefix"
    done = subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    found = list(prefix.glob("lib/python3*/dist-packages/scopeline/__init__.py"))
    assert len(found) == 1
    assert (found[0].parent / "__init__.pyi").exists()
    script = ("import scopeline, sys; f = scopeline.open(sys.argv[1]); "
              "print(scopeline.__file__); print(len(f.frames[0].channels[0].codes))")
    environment = {"PATH": "/usr/bin:/bin", "PYTHONPATH": str(found[0].parent.parent)}
    # A sanitizer build's module needs the sanitizer runtimes the suite was started with.
    environment.update({name: os.environ[name] for name in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")
                        if name in os.environ})
    done = subprocess.run([sys.executable, "-c", script, str(samples["sav"])], capture_output=True,
                          env=environment, cwd=tmp_path)
    assert done.returncode == 0, done.stderr.decode()
    where, count = done.stdout.decode().split()
    assert where.startswith(str(prefix)) and int(count) > 0


def test_the_readme_example_runs_as_written(tmp_path: Path) -> None:
    from conftest import ROOT, wavegen_sample

    text = (ROOT / "README.md").read_text()
    part = text[text.index("### The module `scopeline`"):]
    ends = [at for at in (part.find("\n## "), part.find("\n### ", 1)) if at != -1]
    part = part[:min(ends)] if ends else part
    blocks = part.split("```python\n")[1:]
    assert blocks, "the README shows the module in use"
    wavegen_sample(tmp_path / "sample.sav")
    for block in blocks:
        code = block[:block.index("```")]
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, cwd=tmp_path,
                              env={**os.environ, "PYTHONPATH": str(PACKAGE.parent)})
        assert done.returncode == 0, done.stderr.decode()
    assert (tmp_path / "sample.csv").exists()
