#!/usr/bin/python3
"""Makes the golden cases of a whole load (server, LoadSheetIntoGrid, header row): each case
folder gets the same sheet as .xls (python3-xlwt), .xlsx (python3-xlsxwriter), .ods (python3-odf)
and .csv (Python's csv module), and expected.txt: the status text, then the loaded table one row a
line with cells between "|" (written by hand from the sheet: "Spalte n" above, the values as the
German locale shows them). Each folder under fail/ gets one file that is no table and
expected-error.txt, the message of the load (an automation error's message ends without its
period, which the error box adds).
Run after tests/data/csv/make.py: /usr/bin/python3 make.py"""
import csv
import os

import xlsxwriter
import xlwt
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

HERE = os.path.dirname(os.path.abspath(__file__))

# name: (rows of the sheet, expected.txt)
CASES = {
    "one-text-cell": ([["allein"]], "1 Zeilen, 1 Spalten\nSpalte 1\nallein\n"),
    "one-number-cell": ([[1.5]], "1 Zeilen, 1 Spalten\nSpalte 1\n1,5\n"),
    "empty-sheet": ([], "1 Zeilen, 1 Spalten\nSpalte 1\n\n"),
}


def write_xls(path, rows):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Tabelle1")
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            sheet.write(r, c, value)
    book.save(path)


def write_xlsx(path, rows):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Tabelle1")
    for r, row in enumerate(rows):
        sheet.write_row(r, 0, row)
    book.close()


def write_ods(path, rows):
    doc = OpenDocumentSpreadsheet()
    table = Table(name="Tabelle1")
    for row in rows:
        tr = TableRow()
        for value in row:
            if isinstance(value, str):
                cell = TableCell(valuetype="string")
            else:
                cell = TableCell(valuetype="float", value=value)
            cell.addElement(P(text=str(value)))
            tr.addElement(cell)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    doc.save(path)


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, delimiter=";", lineterminator="\r\n")
        for row in rows:
            writer.writerow([str(v).replace(".", ",") for v in row])


for name, (rows, expected) in CASES.items():
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    write_xls(os.path.join(folder, "input.xls"), rows)
    write_xlsx(os.path.join(folder, "input.xlsx"), rows)
    write_ods(os.path.join(folder, "input.ods"), rows)
    # A CSV file holds texts only: "1,5" alone would be read as two fields split at the comma.
    # An empty sheet has no CSV file: a file without bytes is refused as empty (fail/empty-csv).
    if rows and all(isinstance(v, str) for row in rows for v in row):
        write_csv(os.path.join(folder, "input.csv"), rows)
    with open(os.path.join(folder, "expected.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(expected)


# The same bytes as the refused CSV cases of tests/data/csv/fail (made by tests/data/csv/make.py),
# under the names of workbooks. name: (file name, case of tests/data/csv/fail)
FAIL = {
    "png-named-xlsx": ("input.xlsx", "png-image"),
    "random-bytes-named-csv": ("input.csv", "random-bytes"),
    "zip-named-ods": ("input.ods", "zip-archive"),
}
for name, (file_name, csv_case) in FAIL.items():
    with open(os.path.join(HERE, "..", "csv", "fail", csv_case, "input.csv"), "rb") as f:
        data = f.read()
    folder = os.path.join(HERE, "fail", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, file_name), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, "expected-error.txt"), "w", encoding="utf-8") as f:
        f.write(f'Die Datei "{file_name}" ist keine Tabelle (Excel, OpenDocument oder CSV)\n')

# An empty file is refused whatever its name says: a broken export must not load as an empty
# table.
for ext in ("xls", "xlsx", "xlsm", "ods", "csv"):
    folder = os.path.join(HERE, "fail", f"empty-{ext}")
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, f"input.{ext}"), "wb").close()
    with open(os.path.join(folder, "expected-error.txt"), "w", encoding="utf-8") as f:
        f.write(f'Die Datei "input.{ext}" ist leer\n')
