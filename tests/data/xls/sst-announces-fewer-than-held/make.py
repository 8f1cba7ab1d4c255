#!/usr/bin/python3
# A shared string table that announces one text but holds three, each used by a cell: the counts
# are hints, and the texts present decide. Written with xlwt (Debian python3-xlwt), the counts
# patched here; xlrd reads only the announced text, so expected.txt is written here from the
# values. Run: python3 make.py
import io
import os
import struct

import xlwt

os.chdir(os.path.dirname(os.path.abspath(__file__)))
texts = ["eins", "zwei", "drei"]
book = xlwt.Workbook()
sheet = book.add_sheet("Blatt")
for column, text in enumerate(texts):
    sheet.write(0, column, text)
buffer = io.BytesIO()
book.save(buffer)
data = bytearray(buffer.getvalue())
# SST record: type 0x00FC, then total and unique counts (both 3 here).
at = data.find(bytes.fromhex("fc00"))
while data[at + 4:at + 12] != bytes.fromhex("0300000003000000"):
    at = data.find(bytes.fromhex("fc00"), at + 1)
data[at + 4:at + 12] = struct.pack("<II", 1, 1)
open("input.xls", "wb").write(data)
with open("expected.txt", "w", encoding="utf-8", newline="\n") as expected:
    expected.write("1x3\n" + "|".join("t:" + text for text in texts) + "\n")
