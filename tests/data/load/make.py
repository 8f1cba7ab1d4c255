#!/usr/bin/python3
"""Makes the golden cases of a whole load (server, LoadSheetIntoGrid, header row): each case
folder gets the same sheet as .xls (python3-xlwt), .xlsx (python3-xlsxwriter), .ods (python3-odf)
and .csv (Python's csv module), and expected.txt: the status text, then the loaded table one row a
line with cells between "|" (written by hand from the sheet: "Spalte n" above, the values as the
German locale shows them). formatting-beyond-values also gets expected-note.txt, the note of a
load that stopped at the last value. Each folder under fail/ gets one file that is no table (or,
error-cell, one the load refuses) and expected-error.txt, the message of the load (an automation
error's message ends without its period, which the error box adds).
Run after tests/data/csv/make.py: /usr/bin/python3 make.py"""
import csv
import os
import zipfile

import xlsxwriter
import xlwt
from odf.opendocument import OpenDocumentSpreadsheet, OpenDocumentText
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


# A used range too large to read that reaches beyond the values through formatting alone (a
# formatted empty cell at XFD1048576): the load stops at the last row and column holding a value
# and says so in expected-note.txt.
folder = os.path.join(HERE, "formatting-beyond-values")
os.makedirs(folder, exist_ok=True)
book = xlsxwriter.Workbook(os.path.join(folder, "input.xlsx"))
sheet = book.add_worksheet("Tabelle1")
sheet.write_string(0, 0, "a")
sheet.write_number(1, 1, 1.5)
sheet.write_blank(1048575, 16383, None, book.add_format({"bold": True}))
book.close()
with open(os.path.join(folder, "expected.txt"), "w", encoding="utf-8", newline="\n") as f:
    f.write("2 Zeilen, 2 Spalten\nSpalte 1|Spalte 2\na|\n|1,5\n")
with open(os.path.join(folder, "expected-note.txt"), "w", encoding="utf-8", newline="\n") as f:
    f.write("Geladen bis zur letzten Zelle mit einem Wert; die benutzte Fläche reicht bis "
            "XFD1048576 (1.048.576 Zeilen mal 16.384 Spalten), ist aber zu groß zum Laden. "
            "Dahinter liegt nur Formatierung.\n")

# An error cell ends the load with the conversion error kept whole, the file on the line below
# and the option that loads error values as text on the last line.
folder = os.path.join(HERE, "fail", "error-cell")
os.makedirs(folder, exist_ok=True)
book = xlwt.Workbook()
sheet = book.add_sheet("Tabelle1")
sheet.write(0, 0, "Summe")
sheet.row(0).set_cell_error(1, 0x07)
book.save(os.path.join(folder, "input.xls"))
with open(os.path.join(folder, "expected-error.txt"), "w", encoding="utf-8") as f:
    f.write("Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden\n"
            'Die Datei "input.xls" konnte nicht geladen werden.\n'
            "Zellen mit Fehlerwerten (#NV, #DIV/0!, ...) lädt pairsheet-match mit der Option "
            "--error-values als Text\n")

# A package without mimetype entry and manifest is told by its content.xml: an OpenDocument text
# is no table.
folder = os.path.join(HERE, "fail", "text-document-without-mimetype")
os.makedirs(folder, exist_ok=True)
target = os.path.join(folder, "input.ods")
text_doc = OpenDocumentText()
text_doc.text.addElement(P(text="kein Blatt"))
text_doc.save(target)
with zipfile.ZipFile(target) as source:
    kept = [(info, source.read(info.filename)) for info in source.infolist()
            if info.filename not in ("mimetype", "META-INF/manifest.xml")]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
    for info, data in kept:
        out.writestr(info, data)
with open(os.path.join(folder, "expected-error.txt"), "w", encoding="utf-8") as f:
    f.write('Die Datei "input.ods" ist keine Tabelle (Excel, OpenDocument oder CSV)\n')

# An empty file is refused whatever its name says: a broken export must not load as an empty
# table.
for ext in ("xls", "xlsx", "xlsm", "ods", "csv"):
    folder = os.path.join(HERE, "fail", f"empty-{ext}")
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, f"input.{ext}"), "wb").close()
    with open(os.path.join(folder, "expected-error.txt"), "w", encoding="utf-8") as f:
        f.write(f'Die Datei "input.{ext}" ist leer\n')
