#!/usr/bin/env python3
"""Checks what every page the converter writes must be, in one pass over
many pages: no template tag left unfilled ("{<Name>}"), and exactly one
charset declaration (meta charset or http-equiv, quoted or not), which
names windows-1251.

    page_basics.py PAGE...

Prints one line per fault and exits 1 when there is any.
"""
import re
import sys

TAG = re.compile(rb"\{<[^>]*>\}")
CHARSET = re.compile(rb'charset="?([^" >;]*)', re.I)

faults = []
for page in sys.argv[1:]:
    with open(page, "rb") as f:
        text = f.read()
    tags = sorted(set(TAG.findall(text)))
    if b"{<" in text:
        faults.append(f"template tag left in {page}: {b' '.join(tags).decode('latin-1')}")
    declared = [m.lower() for m in CHARSET.findall(text)]
    if declared != [b"windows-1251"]:
        faults.append(f"{page} declares [{b', '.join(declared).decode('latin-1')}], not windows-1251 once")
for fault in faults:
    print(f"FAIL: {fault}")
sys.exit(1 if faults else 0)
