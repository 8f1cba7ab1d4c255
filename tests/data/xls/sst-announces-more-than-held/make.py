#!/usr/bin/python3
# A shared string table that announces 2,147,483,647 texts but holds one: the counts are hints
# that writers get wrong (Excel has saved a table announcing 7,668 texts and holding 892), and the
# texts present decide. Made from the small workbook of ../fail/small_workbook.py, written with
# xlwt (Debian python3-xlwt). xlrd refuses the result, so expected.txt is written here from the
# small workbook's values. Run: python3 make.py
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "fail"))
from small_workbook import small_workbook  # noqa: E402

os.chdir(HERE)
data = small_workbook()
# SST record: type 0x00FC, then total and unique counts (both 1 here).
at = data.find(bytes.fromhex("fc00"))
while data[at + 4:at + 12] != bytes.fromhex("0100000001000000"):
    at = data.find(bytes.fromhex("fc00"), at + 1)
data[at + 8:at + 12] = struct.pack("<I", 0x7FFFFFFF)
open("input.xls", "wb").write(data)
with open("expected.txt", "w", encoding="utf-8", newline="\n") as expected:
    expected.write("2x1\nt:Text\nn:5\n")
