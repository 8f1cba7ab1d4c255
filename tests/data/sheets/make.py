#!/usr/bin/python3
"""Makes the golden cases of loading a chosen worksheet: the same four worksheets "Kunden",
"Archiv", "1" and "Zahlen" as input.xls (python3-xlwt), input.xlsx (python3-openpyxl, with a chart
sheet "Diagramm" after "Kunden" that is no worksheet and is not counted) and input.ods
(python3-odf). Each case folder gets sheet.txt, the sheet as the user names it, and expected.txt,
the loaded table (written by hand from the sheet: the status text, then "Spalte n" above the rows,
cells between "|", values as the German locale shows them); each folder under fail/ gets
expected-error.txt instead, the message of the load with {file} for the input's name.
damaged-last-sheet.xlsx is input.xlsx with a cell reference of "Zahlen" broken, for the tests that
show a sheet is read only when its cells are asked for.
Run: /usr/bin/python3 make.py"""
import os
import zipfile

import openpyxl
import xlwt
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P
from openpyxl.chart import BarChart, Reference

HERE = os.path.dirname(os.path.abspath(__file__))

SHEETS = [
    ("Kunden", [["K-1", "Alpha"], ["K-2", "Beta"]]),
    ("Archiv", [["A-1"], ["A-2"], ["A-3"]]),
    ("1", [["Blatt namens 1"]]),
    ("Zahlen", [[1.5, "x"]]),
]

KUNDEN = "2 Zeilen, 2 Spalten\nSpalte 1|Spalte 2\nK-1|Alpha\nK-2|Beta\n"
ARCHIV = "3 Zeilen, 1 Spalten\nSpalte 1\nA-1\nA-2\nA-3\n"
LIST = 'Tabellenbl\u00e4tter: 1 "Kunden", 2 "Archiv", 3 "1", 4 "Zahlen"'

# name: (sheet.txt, expected.txt)
CASES = {
    "first-by-name": ("Kunden", KUNDEN),
    "second-by-name": ("Archiv", ARCHIV),
    "second-by-number": ("2", ARCHIV),
    "name-in-other-case": ("ARCHIV", ARCHIV),
    "name-before-number": ("1", "1 Zeilen, 1 Spalten\nSpalte 1\nBlatt namens 1\n"),
    "fourth-by-number": ("4", "1 Zeilen, 2 Spalten\nSpalte 1|Spalte 2\n1,5|x\n"),
}
# name: (sheet.txt, expected-error.txt)
FAIL = {
    "unknown-name": ("Lager", 'Die Datei "{file}" hat kein Tabellenblatt "Lager". ' + LIST),
    "number-beyond": ("5", 'Die Datei "{file}" hat kein Tabellenblatt "5". ' + LIST),
    "number-zero": ("0", 'Die Datei "{file}" hat kein Tabellenblatt "0". ' + LIST),
}


def write_xls(path):
    book = xlwt.Workbook(encoding="utf-8")
    for name, rows in SHEETS:
        sheet = book.add_sheet(name)
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                sheet.write(r, c, value)
    book.save(path)


def write_xlsx(path):
    book = openpyxl.Workbook()
    book.remove(book.active)
    for name, rows in SHEETS:
        sheet = book.create_sheet(name)
        for row in rows:
            sheet.append(row)
    chart = BarChart()
    chart.add_data(Reference(book["Zahlen"], min_col=1, min_row=1, max_row=1))
    book.create_chartsheet("Diagramm", 1).add_chart(chart)
    book.save(path)


def write_ods(path):
    doc = OpenDocumentSpreadsheet()
    for name, rows in SHEETS:
        table = Table(name=name)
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


def write_damaged(source, path):
    """input.xlsx with the reference of the one cell of "Zahlen" that holds 1.5 made invalid."""
    part = "xl/worksheets/sheet4.xml"  # openpyxl numbers the worksheets' parts in tab order
    with zipfile.ZipFile(source) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == part:
                assert b'<c r="A1" t="n"><v>1.5</v>' in data
                data = data.replace(b'<c r="A1"', b'<c r="A0"', 1)
            dst.writestr(item, data)


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


write_xls(os.path.join(HERE, "input.xls"))
write_xlsx(os.path.join(HERE, "input.xlsx"))
write_ods(os.path.join(HERE, "input.ods"))
write_damaged(os.path.join(HERE, "input.xlsx"), os.path.join(HERE, "damaged-last-sheet.xlsx"))
for name, (sheet, expected) in CASES.items():
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    write_text(os.path.join(folder, "sheet.txt"), sheet + "\n")
    write_text(os.path.join(folder, "expected.txt"), expected)
for name, (sheet, expected) in FAIL.items():
    folder = os.path.join(HERE, "fail", name)
    os.makedirs(folder, exist_ok=True)
    write_text(os.path.join(folder, "sheet.txt"), sheet + "\n")
    write_text(os.path.join(folder, "expected-error.txt"), expected + "\n")
