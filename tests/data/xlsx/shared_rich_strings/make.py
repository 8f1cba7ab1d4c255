#!/usr/bin/python3
# Shared strings, used more than once, rich-text runs, and texts that the file must escape as
# _xHHHH_: control characters, and literal text that looks like such an escape.
import os

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
wb = xlsxwriter.Workbook(os.path.join(here, "input.xlsx"))
ws = wb.add_worksheet("Reich")
bold = wb.add_format({"bold": True})
red = wb.add_format({"font_color": "red"})
ws.write_string("A1", "gleich")
ws.write_string("B1", "gleich")
ws.write_rich_string("A2", "fett ", bold, "und", " rot ", red, "gemischt")
ws.write_rich_string("B2", bold, "Anfang", " Ende")
ws.write_string("A3", "Tab\tTrenner")
ws.write_string("C3", "gleich")
ws.write_string("A4", "Steuer\x01zeichen")
ws.write_string("B4", "literal _x0041_ bleibt")
wb.close()
