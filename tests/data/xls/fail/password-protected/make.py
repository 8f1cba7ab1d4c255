#!/usr/bin/python3
# A workbook marked as encrypted: the record behind the globals' BOF becomes a FILEPASS record.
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
# The INTERFACEHDR record (type 0x00E1) right after the BOF turns into FILEPASS (type 0x002F).
at = data.find(bytes.fromhex("e1000200b004"))
data[at:at + 2] = struct.pack("<H", 0x002F)
open("input.xls", "wb").write(data)
