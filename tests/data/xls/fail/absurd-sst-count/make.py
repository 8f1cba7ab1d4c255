#!/usr/bin/python3
# A shared string table that claims 2,147,483,647 texts but holds one.
# Made from a small workbook written with xlwt (Debian python3-xlwt). Run: python3 make.py
import io
import os
import struct

import xlwt

os.chdir(os.path.dirname(os.path.abspath(__file__)))
book = xlwt.Workbook()
sheet = book.add_sheet("Blatt")
sheet.write(0, 0, "Text")
sheet.write(1, 0, 5)
buffer = io.BytesIO()
book.save(buffer)
data = bytearray(buffer.getvalue())
# SST record: type 0x00FC, then total and unique counts (both 1 here).
at = data.find(bytes.fromhex("fc00"))
while data[at + 4:at + 12] != bytes.fromhex("0100000001000000"):
    at = data.find(bytes.fromhex("fc00"), at + 1)
data[at + 8:at + 12] = struct.pack("<I", 0x7FFFFFFF)
open("input.xls", "wb").write(data)
