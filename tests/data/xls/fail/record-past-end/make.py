#!/usr/bin/python3
# A cell record whose length runs past the end of the workbook stream.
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
# The LABELSST record of A1 (type 0x00FD, 10 bytes, row 0, column 0) claims 65,520 bytes.
at = data.find(bytes.fromhex("fd000a0000000000"))
data[at + 2:at + 4] = struct.pack("<H", 0xFFF0)
open("input.xls", "wb").write(data)
