#!/usr/bin/python3
# A cell that carries only formatting, beyond every cell with a value: it extends the used range.
import os

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
wb = xlsxwriter.Workbook(os.path.join(here, "input.xlsx"))
ws = wb.add_worksheet("Rand")
ws.write_string("A1", "Wert")
ws.write_number("B2", 5)
ws.write_blank("D6", None, wb.add_format({"bg_color": "yellow"}))
wb.close()
