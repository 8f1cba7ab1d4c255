#!/usr/bin/python3
# A shared string table that claims 2,147,483,647 texts but holds one.
# Made from the small workbook of ../small_workbook.py, written with xlwt (Debian python3-xlwt).
# Run: python3 make.py
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from small_workbook import small_workbook  # noqa: E402

os.chdir(HERE)
data = small_workbook()
# SST record: type 0x00FC, then total and unique counts (both 1 here).
at = data.find(bytes.fromhex("fc00"))
while data[at + 4:at + 12] != bytes.fromhex("0100000001000000"):
    at = data.find(bytes.fromhex("fc00"), at + 1)
data[at + 8:at + 12] = struct.pack("<I", 0x7FFFFFFF)
open("input.xls", "wb").write(data)
