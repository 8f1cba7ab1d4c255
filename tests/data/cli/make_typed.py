#!/usr/bin/python3
"""Writes typed.xlsx (openpyxl) and typed_keys.csv for the typed cells of --layout sheets: one key
per row in column A and beside it a number, date, time, truth value or currency amount as the
workbook stores them, or a text that only looks like a number. typed_keys.csv names every key but
K16, whose row is left over."""
import csv
import datetime

import openpyxl

ROWS = [
    ("K01", 1234.5, "#,##0.00"),
    ("K02", 42, None),
    ("K03", 0.0001, None),
    ("K04", 1.5e-7, None),
    ("K05", 1e15, None),
    ("K06", datetime.datetime(2026, 12, 15), "dd.mm.yyyy"),
    ("K07", datetime.datetime(2026, 12, 15, 13, 45), "dd.mm.yyyy hh:mm"),
    ("K08", datetime.time(13, 45, 30), "hh:mm:ss"),
    ("K09", True, None),
    ("K10", "0042", None),
    ("K11", "1E5", None),
    ("K12", "1234567890123456789", None),
    ("K13", 1234.56, '#,##0.00 "€"'),
    ("K14", datetime.datetime(1900, 1, 15), "dd.mm.yyyy"),
    ("K15", 123456789012.3456, '#,##0.0000 "€"'),
    ("K16", 0.1 + 0.2, None),
]

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Daten"
for r, (key, value, number_format) in enumerate(ROWS, start=1):
    sheet.cell(row=r, column=1, value=key)
    cell = sheet.cell(row=r, column=2, value=value)
    if isinstance(value, str):
        cell.data_type = "s"
    if number_format:
        cell.number_format = number_format
book.save("typed.xlsx")

with open("typed_keys.csv", "w", encoding="utf-8", newline="") as f:
    csv.writer(f, delimiter=";", lineterminator="\r\n").writerows(
        [["Treffer " + key] for key, _, _ in ROWS if key != "K16"])
