#!/usr/bin/python3
# An OLE2 container without a workbook stream: the stream's directory name is changed.
# Made from the small workbook of ../small_workbook.py, written with xlwt (Debian python3-xlwt).
# Run: python3 make.py
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from small_workbook import small_workbook  # noqa: E402

os.chdir(HERE)
data = small_workbook()
name = "Workbook".encode("utf-16-le")
at = data.find(name)
data[at:at + len(name)] = "Document".encode("utf-16-le")
open("input.xls", "wb").write(data)
