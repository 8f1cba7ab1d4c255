#!/usr/bin/python3
# An XlsxWriter workbook in constant-memory mode, which stores texts inline in the sheet.
import os

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
wb = xlsxwriter.Workbook(os.path.join(here, "input.xlsx"), {"constant_memory": True})
ws = wb.add_worksheet("Inline")
ws.write_string(0, 0, "Artikel")
ws.write_string(0, 1, "Menge")
ws.write_string(1, 0, "Schraube M4")
ws.write_number(1, 1, 100)
ws.write_string(2, 0, " führende Leerzeichen ")
ws.write_number(2, 1, 1.5)
ws.write_string(3, 0, "Zeile 1\nZeile 2")
ws.write_string(3, 1, "=A1")
ws.write_string(4, 2, "a|b\\c")
wb.close()
