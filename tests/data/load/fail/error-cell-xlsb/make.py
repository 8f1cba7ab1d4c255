#!/usr/bin/python3
# A binary workbook (.xlsb) with an error value, written with ../../../xlsb/xlsb_writer.py: its
# load is refused as that of any other format (expected-error.txt); with error values as text it
# loads with the value's German name (expected-with-error-values.txt). Run: /usr/bin/python3 make.py
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "xlsb"))
from xlsb_writer import Cell, ptg_int, write, PTG_DIV  # noqa: E402

write(os.path.join(HERE, "input.xlsb"),
      [("Daten", {0: [Cell(0, "text", "a"), Cell(1, "error", "#N/A"),
                      Cell(2, "ferror", "#DIV/0!", tokens=ptg_int(1) + ptg_int(0) + PTG_DIV)]})])
