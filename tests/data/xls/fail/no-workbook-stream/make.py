#!/usr/bin/python3
# An OLE2 container without a workbook stream: the stream's directory name is changed.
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
name = "Workbook".encode("utf-16-le")
at = data.find(name)
data[at:at + len(name)] = "Document".encode("utf-16-le")
open("input.xls", "wb").write(data)
