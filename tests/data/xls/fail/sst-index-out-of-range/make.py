#!/usr/bin/python3
# A text cell that points behind the end of the shared string table.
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
# The LABELSST record of A1 (type 0x00FD, 10 bytes, row 0, column 0) points at text 4711.
at = data.find(bytes.fromhex("fd000a0000000000"))
data[at + 10:at + 14] = struct.pack("<I", 4711)
open("input.xls", "wb").write(data)
