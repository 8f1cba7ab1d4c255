#!/usr/bin/python3
"""Writes the command-line tool's fixtures: the same two tables as .xls (xlwt), .xlsx (XlsxWriter),
.ods (odfpy) and .csv, plus a damaged workbook. Numbers are stored as numbers where the format
allows, so loading has to turn them into the texts the match compares."""
import csv

import xlsxwriter
import xlwt
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

TABLE1 = [[12, "Schraube"], ["a", "Mutter"], ["", "leer"], ["x", "\u00c4-Teil"]]
TABLE2 = [["Bestellung", "A12B"], ["Lager", 112], ["Rest", "xyz"], ["Ohne", "A"]]


def write_xls(path, rows):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Daten")
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value != "":
                sheet.write(r, c, value)
    book.save(path)


def write_xlsx(path, rows):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Daten")
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value != "":
                sheet.write(r, c, value)
    book.close()


def write_ods(path, rows):
    doc = OpenDocumentSpreadsheet()
    table = Table(name="Daten")
    for row in rows:
        tr = TableRow()
        for value in row:
            if value == "":
                tr.addElement(TableCell())
            elif isinstance(value, (int, float)):
                cell = TableCell(valuetype="float", value=value)
                cell.addElement(P(text=str(value)))
                tr.addElement(cell)
            else:
                cell = TableCell(valuetype="string")
                cell.addElement(P(text=value))
                tr.addElement(cell)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    doc.save(path)


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8-sig", newline="") as f:
        csv.writer(f, delimiter=";", lineterminator="\r\n").writerows(rows)


for name, rows in (("table1", TABLE1), ("table2", TABLE2)):
    write_xls(name + ".xls", rows)
    write_xlsx(name + ".xlsx", rows)
    write_ods(name + ".ods", rows)
    write_csv(name + ".csv", rows)

# A workbook cut off after its first kilobyte: the container is unreadable.
with open("table1.xlsx", "rb") as f:
    head = f.read(1024)
with open("damaged.xlsx", "wb") as f:
    f.write(head)
