#!/usr/bin/python3
# A sheet whose BOUNDSHEET record points at the start of the stream, where the workbook's own
# records begin, instead of at the sheet's records.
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
# BOUNDSHEET record: type 0x0085, then the offset of the sheet's BOF record in the stream.
at = data.find(bytes.fromhex("8500"))
while data[at + 10:at + 11] != b"\x05" or data[at + 12:at + 17] != b"Blatt":
    at = data.find(bytes.fromhex("8500"), at + 1)
data[at + 4:at + 8] = struct.pack("<I", 0)
open("input.xls", "wb").write(data)
