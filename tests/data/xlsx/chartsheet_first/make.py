#!/usr/bin/python3
# An openpyxl workbook whose first tab is a chart sheet, then two worksheets; the chart sheet is
# the active tab. expected.txt is the first worksheet's cells as written below,
# expected-sheets.txt the worksheets alone (the chart sheet is no worksheet; "*" marks the active
# tab, and with the chart sheet active the first worksheet counts as active).
import os

import openpyxl
from openpyxl.chart import BarChart, Reference

here = os.path.dirname(os.path.abspath(__file__))
wb = openpyxl.Workbook()
data = wb.active
data.title = "Daten"
data.append(["Monat", "Umsatz"])
data.append(["Januar", 1000])
data.append(["Februar", 1500])
wb.create_sheet("Rest")["A1"] = "zweites Blatt"
chart = BarChart()
chart.add_data(Reference(data, min_col=2, min_row=1, max_row=3), titles_from_data=True)
chartsheet = wb.create_chartsheet("Diagramm", index=0)
chartsheet.add_chart(chart)
wb.active = 0
wb.save(os.path.join(here, "input.xlsx"))
