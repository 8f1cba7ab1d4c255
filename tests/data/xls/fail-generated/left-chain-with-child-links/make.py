#!/usr/bin/python3
# An OLE2 container whose directory is one chain of 60,000 stream entries, each the left sibling
# of the one before, and each with a child link to the entry 900 further on. A stream has no
# children, so a reader that follows only the links it uses walks the chain 60,000 deep. No writer
# makes such a file; it is written byte by byte with ../../fail/cfb.py. At 7.7 MB it is not kept
# in the repository: the test writes it into a temporary folder.
# Run: python3 make.py OUTPUT.xls
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "fail"))
from cfb import NONE, ROOT, STREAM, container, entry  # noqa: E402

ENTRIES = 60000
CHILD_DISTANCE = 900


def directory(starts):
    entries = [entry("Root Entry", ROOT, child=1)]
    for i in range(1, ENTRIES):
        entries.append(entry("S%05d" % i, STREAM, left=i + 1 if i + 1 < ENTRIES else NONE,
                             child=i + CHILD_DISTANCE if i + CHILD_DISTANCE < ENTRIES else NONE))
    return entries


if len(sys.argv) != 2:
    sys.exit("usage: make.py OUTPUT.xls")
with open(sys.argv[1], "wb") as out:
    out.write(container([], directory))
