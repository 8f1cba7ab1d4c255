#!/usr/bin/python3
# An openpyxl workbook: its relationships name parts absolutely ("/xl/worksheets/sheet1.xml").
import datetime
import os

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Kunden"
ws.append(["Nr", "Name", "Betrag", "Seit", "Aktiv"])
ws.append([1, "Müller GmbH", 1234.5, datetime.date(2024, 2, 29), True])
ws.append([2, "Ölwerk Süd", 0.05, datetime.datetime(2023, 12, 31, 18, 30), False])
ws.append([3, None, -7, None, None])
ws["G5"] = "rechts unten"
wb.create_sheet("Zweites")["A1"] = "nicht gelesen"
wb.save(os.path.join(here, "input.xlsx"))
