#!/usr/bin/python3
"""Reads a saved workbook with an independent reader and prints its first sheet: the sheet name
on the first line, then one line per row with the cells joined by "|" (every cell as its text).
Usage: read_saved_workbook.py xls|xlsx|ods|csv FILE"""
import csv
import sys


def rows_xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    for r in range(sheet.nrows):
        cells = sheet.row(r)
        for cell in cells:
            if cell.ctype not in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY):
                raise SystemExit("keine Textzelle in Zeile %d: %r" % (r + 1, cell))
    return sheet.name, [[c.value for c in sheet.row(r)] for r in range(sheet.nrows)]


def rows_xlsx(path):
    import openpyxl
    # openpyxl hands cell texts out with the format's "_xHHHH_" escapes as stored.
    from openpyxl.utils.escape import unescape
    # An open file, because openpyxl refuses a path whose name it does not take for .xlsx (".xlsx").
    with open(path, "rb") as stream:
        book = openpyxl.load_workbook(stream)
    sheet = book.worksheets[0]
    rows = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None and cell.data_type != "s":
                raise SystemExit("keine Textzelle: %s %r" % (cell.coordinate, cell.value))
        rows.append(["" if cell.value is None else unescape(cell.value) for cell in row])
    return sheet.title, rows


def rows_ods(path):
    from odf import teletype
    from odf.opendocument import load
    from odf.table import Table, TableCell, TableRow
    from odf.namespaces import OFFICENS, TABLENS
    doc = load(path)
    table = doc.spreadsheet.getElementsByType(Table)[0]
    rows = []
    for row in table.getElementsByType(TableRow):
        cells = []
        for cell in row.getElementsByType(TableCell):
            kind = cell.attributes.get((OFFICENS, "value-type"))
            if kind not in (None, "string"):
                raise SystemExit("keine Textzelle: %r" % kind)
            text = "\n".join(teletype.extractText(p) for p in cell.childNodes if p.qname[1] == "p")
            repeat = int(cell.attributes.get((TABLENS, "number-columns-repeated"), "1"))
            cells.extend([text] * repeat)
        repeat = int(row.attributes.get((TABLENS, "number-rows-repeated"), "1"))
        rows.extend([cells] * repeat)
    return table.getAttribute("name"), rows


def rows_csv(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return "", list(csv.reader(f, delimiter=";"))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    name, rows = {"xls": rows_xls, "xlsx": rows_xlsx, "ods": rows_ods, "csv": rows_csv}[kind](path)
    # Readers differ in how they pad rows and whether trailing empty rows exist: normalise both.
    width = max((len(r) for r in rows), default=0)
    rows = [list(r) + [""] * (width - len(r)) for r in rows]
    while rows and all(c == "" for c in rows[-1]):
        rows.pop()
    while width > 0 and all(r[width - 1] == "" for r in rows):
        width -= 1
        rows = [r[:width] for r in rows]
    out = [name] + ["|".join(r) for r in rows]
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()
