"""The texts of scopeline-cli's measurement CSV, so that a batch's table reads as `measure --csv` writes it.

Numbers are the shortest text that reads back as the same double, in the style of C++'s ``std::to_chars``
(fixed or scientific, whichever is shorter: ``1560``, ``6.4e-05``, ``1e+05``); cells holding a separator, a
quote or a line end are quoted (RFC 4180); paths are printed as the tool prints them, so that a name with a
line end or a terminal escape stays one harmless cell.
"""

from __future__ import annotations

import os
from decimal import Decimal
from typing import Iterable, Optional

__all__ = ["csv_number", "csv_cell", "csv_line", "printable_path"]


def csv_number(value: Optional[float]) -> str:
    """The shortest text that reads back as ``value``; empty for None (a measurement without a value)."""
    if value is None:
        return ""
    number = float(value)
    if number == 0:
        return "-0" if str(number).startswith("-") else "0"
    sign = "-" if number < 0 else ""
    # repr() gives the shortest digits that read back as the same double; only their layout differs.
    _, digits_tuple, exponent = Decimal(repr(abs(number))).as_tuple()
    digits = "".join(str(d) for d in digits_tuple).rstrip("0")
    exponent += len("".join(str(d) for d in digits_tuple)) - len(digits)
    # The value is digits × 10^exponent; `point` is the power of ten of its first digit.
    point = exponent + len(digits) - 1
    scientific = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    scientific += ("e-" if point < 0 else "e+") + f"{abs(point):02d}"
    if exponent >= 0:
        # A whole number in fixed notation is written with all its digits, exactly.
        fixed = str(int(abs(number)))
    elif point >= 0:
        fixed = digits[: point + 1] + "." + digits[point + 1:]
    else:
        fixed = "0." + "0" * (-point - 1) + digits
    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def csv_cell(text: str) -> str:
    """A CSV cell: quoted, with doubled quotes, when it holds a comma, a quote or a line end."""
    if not any(c in text for c in ',"\r\n'):
        return text
    return '"' + text.replace('"', '""') + '"'


def csv_line(cells: Iterable[str]) -> str:
    """Cells already made into CSV texts, joined into one line ending in a line feed."""
    return ",".join(cells) + "\n"


def _is_control(character: str) -> bool:
    code = ord(character)
    return code < 0x20 or 0x7F <= code <= 0x9F


_ESCAPES = {0x0A: "\\n", 0x0D: "\\r", 0x09: "\\t"}


def printable_path(path: str) -> str:
    """The path as scopeline-cli prints it: as it is when it is printable UTF-8 and does not begin with a
    quote, otherwise in double quotes with ``\\"``, ``\\\\``, ``\\n``, ``\\r``, ``\\t`` and ``\\xHH`` for every
    byte of a control character or of malformed UTF-8."""
    raw = os.fsencode(path)
    text = raw.decode("utf-8", errors="surrogateescape")
    # Bytes that are not UTF-8 come back as lone surrogates U+DC80..U+DCFF.
    malformed = any(0xDC80 <= ord(c) <= 0xDCFF for c in text)
    if text and not text.startswith('"') and not malformed and not any(_is_control(c) for c in text):
        return text
    quoted = ['"']
    for character in text:
        code = ord(character)
        if 0xDC80 <= code <= 0xDCFF:
            quoted.append(f"\\x{code - 0xDC00:02X}")
        elif _is_control(character):
            for byte in character.encode("utf-8"):
                quoted.append(_ESCAPES.get(byte, f"\\x{byte:02X}"))
        elif character in '"\\':
            quoted.append("\\" + character)
        else:
            quoted.append(character)
    quoted.append('"')
    return "".join(quoted)
