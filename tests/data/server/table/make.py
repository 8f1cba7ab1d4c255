#!/usr/bin/python3
# Made with Debian's python3-xlwt, python3-xlsxwriter and python3-odf, plus the csv module: one
# table in four formats. The .xls and .xlsx files have a second sheet that is the active one when
# the file opens, the .ods file a second sheet. The first sheet is what a load delivers.
# Run: /usr/bin/python3 make.py
import csv

import xlsxwriter
import xlwt
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

ROWS = [
    ["Nr", "Artikel", "Menge", "Preis"],
    [1, "Schraube M4", 100, 1.5],
    [2, "Mutter Ü", None, 0.25],
    [3, "Scheibe; rund", 7, 12],
    [None, None, None, None],
    [4, "Ende", 1, 2.75],
]
SECOND = [["zweites Blatt", "nicht laden"]]

book = xlwt.Workbook()
first = book.add_sheet("Artikel")
second = book.add_sheet("Zweites")
for r, row in enumerate(ROWS):
    for c, value in enumerate(row):
        if value is not None:
            first.write(r, c, value)
for c, value in enumerate(SECOND[0]):
    second.write(0, c, value)
second.set_selected(True)
first.set_selected(False)
book.set_active_sheet(1)
book.save("input.xls")

book = xlsxwriter.Workbook("input.xlsx")
first = book.add_worksheet("Artikel")
second = book.add_worksheet("Zweites")
for r, row in enumerate(ROWS):
    for c, value in enumerate(row):
        if value is not None:
            first.write(r, c, value)
second.write_row(0, 0, SECOND[0])
second.activate()
book.close()

doc = OpenDocumentSpreadsheet()
for name, rows in (("Artikel", ROWS), ("Zweites", SECOND)):
    table = Table(name=name)
    for row in rows:
        tr = TableRow()
        for value in row:
            if value is None:
                tr.addElement(TableCell())
            elif isinstance(value, str):
                cell = TableCell(valuetype="string")
                cell.addElement(P(text=value))
                tr.addElement(cell)
            else:
                cell = TableCell(valuetype="float", value=value)
                cell.addElement(P(text=str(value)))
                tr.addElement(cell)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
doc.save("input.ods")

with open("input.csv", "w", encoding="utf-8-sig", newline="") as f:
    writer = csv.writer(f, delimiter=";", lineterminator="\r\n")
    for row in ROWS:
        writer.writerow(["" if v is None else str(v).replace(".", ",") for v in row])
