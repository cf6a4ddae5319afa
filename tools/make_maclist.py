#!/usr/bin/env python3
"""Rebuilds data/varno_BASE/MAClist from the IEEE MA-L registry.

Reads oui.txt (Debian's ieee-data package by default) and writes one line per
maker: the six upper-case hex digits of the prefix, one blank, the maker's name.
Lines are in ascending byte order of the prefix, because the converter's
look-up walks the list in steps of 100 lines and relies on that order. The
pages are windows-1251, so names are reduced to printable ASCII: accents are
transliterated, anything else is dropped. Line ends are CR LF.

Usage: make_maclist.py [oui.txt] [output]
"""
import re
import sys
import unicodedata
from pathlib import Path

DEFAULT_SOURCE = "/usr/share/ieee-data/oui.txt"
DEFAULT_OUTPUT = Path(__file__).resolve().parent.parent / "data" / "varno_BASE" / "MAClist"

ENTRY = re.compile(r"^([0-9A-Fa-f]{6})\s+\(base 16\)\s*(.*)$")

# Letters that NFKD does not split into a base letter and an accent.
SPECIAL = str.maketrans({
    "ß": "ss", "Æ": "AE", "æ": "ae", "Ø": "O", "ø": "o", "Đ": "D", "đ": "d",
    "Ł": "L", "ł": "l", "Œ": "OE", "œ": "oe", "Þ": "Th", "þ": "th",
    "’": "'", "‘": "'", "“": '"', "”": '"', "–": "-", "—": "-", "\u00a0": " ",
})


def to_ascii(name: str) -> str:
    name = unicodedata.normalize("NFKD", name.translate(SPECIAL))
    kept = "".join(c for c in name if 32 <= ord(c) < 127)
    return " ".join(kept.split())


def read_registry(path: str) -> dict:
    makers = {}
    with open(path, encoding="utf-8", errors="replace") as source:
        for line in source:
            match = ENTRY.match(line.strip())
            if not match:
                continue
            prefix = match.group(1).upper()
            name = to_ascii(match.group(2))
            if name and prefix not in makers:
                makers[prefix] = name
    return makers


def main() -> int:
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    output = Path(sys.argv[2]) if len(sys.argv) > 2 else DEFAULT_OUTPUT
    makers = read_registry(source)
    if not makers:
        print(f"no entries found in {source}", file=sys.stderr)
        return 1
    lines = [f"{prefix} {makers[prefix]}" for prefix in sorted(makers)]
    output.write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))
    print(f"{output}: {len(lines)} makers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
