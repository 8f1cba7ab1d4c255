#!/usr/bin/python3
# A text cell that points behind the end of the shared string table.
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
# The LABELSST record of A1 (type 0x00FD, 10 bytes, row 0, column 0) points at text 4711.
at = data.find(bytes.fromhex("fd000a0000000000"))
data[at + 10:at + 14] = struct.pack("<I", 4711)
open("input.xls", "wb").write(data)
