#!/usr/bin/python3
# A workbook cut off after its first 1,500 bytes, in the middle of the OLE2 container.
# Made from the small workbook of ../small_workbook.py, written with xlwt (Debian python3-xlwt).
# Run: python3 make.py
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from small_workbook import small_workbook  # noqa: E402

os.chdir(HERE)
data = small_workbook()
del data[1500:]
open("input.xls", "wb").write(data)
