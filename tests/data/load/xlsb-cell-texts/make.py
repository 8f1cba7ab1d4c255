#!/usr/bin/python3
# A binary workbook (.xlsb) written with ../../xlsb/xlsb_writer.py, loaded as a whole through the
# server: the format check finds it by its binary workbook part, and its cells become the texts
# of the other formats. It counts its dates from 1904. expected.txt is written by hand from the
# values below. Run: /usr/bin/python3 make.py
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "xlsb"))
from xlsb_writer import Cell, ptg_str, write  # noqa: E402

# 15 December 2025 counted from 1 January 1904.
DEC_15_1904 = 46006 - 1462

write(os.path.join(HERE, "input.xlsb"),
      [("Daten", {
          0: [Cell(0, "number", 1.5), Cell(1, "rk", 42), Cell(2, "shared", 0),
              Cell(3, "bool", True), Cell(4, "number", DEC_15_1904, style=1)],
          1: [Cell(0, "ftext", "Hallo", tokens=ptg_str("Hallo")), Cell(1, "rk", 1234.56, style=3),
              Cell(2, "text", "Straße"), Cell(3, "bool", False),
              Cell(4, "number", DEC_15_1904 + 0.5, style=2)],
      })],
      strings=["Müller"], formats={164: "dd.mm.yyyy hh:mm", 165: '#,##0.00 "€"'},
      cell_formats=(0, 14, 164, 165), date1904=True)
