#!/usr/bin/python3
# An OLE2 container whose directory is one chain of 50,000 sibling entries (each the right
# sibling of the one before) instead of a balanced tree. No writer makes such a file; it is written
# byte by byte with ../cfb.py. Run: python3 make.py
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from cfb import NONE, ROOT, STREAM, container, entry  # noqa: E402

ENTRIES = 50000


def directory(starts):
    entries = [entry("Root Entry", ROOT, child=1)]
    for i in range(1, ENTRIES):
        entries.append(entry("S%05d" % i, STREAM, right=i + 1 if i + 1 < ENTRIES else NONE))
    return entries


with open(os.path.join(HERE, "input.xls"), "wb") as out:
    out.write(container([], directory))
