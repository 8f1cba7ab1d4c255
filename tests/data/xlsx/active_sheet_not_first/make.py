#!/usr/bin/python3
# Three sheets, the second one active when saved.
import os

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
wb = xlsxwriter.Workbook(os.path.join(here, "input.xlsx"))
first = wb.add_worksheet("Erstes")
second = wb.add_worksheet("Aktives Blatt")
third = wb.add_worksheet("Drittes")
first.write_string("A1", "erstes Blatt")
second.write_string("A1", "aktives Blatt")
third.write_string("A1", "drittes Blatt")
second.activate()
wb.close()
