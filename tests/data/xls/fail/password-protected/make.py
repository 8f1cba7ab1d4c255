#!/usr/bin/python3
# A workbook marked as encrypted: the record behind the globals' BOF becomes a FILEPASS record.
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
# The INTERFACEHDR record (type 0x00E1) right after the BOF turns into FILEPASS (type 0x002F).
at = data.find(bytes.fromhex("e1000200b004"))
data[at:at + 2] = struct.pack("<H", 0x002F)
open("input.xls", "wb").write(data)
