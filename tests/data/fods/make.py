#!/usr/bin/python3
"""Makes the golden cases of flat OpenDocument spreadsheets (.fods), loaded through the server:
python3-odf builds each document and writes it as one XML file (its styles, settings and tables
together), and expected.txt is the loaded table as the golden load test compares it (the status
text, then one row a line with cells between "|"), written by hand from the values stored, as a
German user sees them. Each folder under fail/ gets a file that is refused and expected-error.txt,
the message of the load (without the period, which the error box adds).
Run: /usr/bin/python3 make.py"""
import os
import sys

from odf.number import BooleanStyle
from odf.opendocument import OpenDocumentSpreadsheet, OpenDocumentText
from odf.style import Style
from odf.table import CoveredTableCell, Table, TableCell, TableRow
from odf.text import LineBreak, P

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from golden_cases import write_case  # noqa: E402


def text_cell(*content, **attrs):
    cell = TableCell(valuetype="string", **attrs)
    p = P()
    for piece in content:
        if isinstance(piece, str):
            p.addText(piece)
        else:
            p.addElement(piece)
    cell.addElement(p)
    return cell


def number_cell(value, shown, **attrs):
    cell = TableCell(valuetype="float", value=value, **attrs)
    cell.addElement(P(text=shown))
    return cell


def value_kinds():
    doc = OpenDocumentSpreadsheet()
    # A formula's truth value as LibreOffice keeps it: a number in a cell with a boolean style,
    # the style among the document's styles, which the flat file holds before its tables.
    boolean = BooleanStyle(name="N99")
    doc.styles.addElement(boolean)
    doc.styles.addElement(Style(name="Wahrheit", family="table-cell", datastylename="N99"))
    table = Table(name="Umsätze")
    rows = [
        [text_cell("Datum"), text_cell("Betrag"), text_cell("Erledigt"), text_cell("Notiz")],
        [
            TableCell(valuetype="date", datevalue="2019-03-01"),
            number_cell("1234.56", "1.234,56"),
            TableCell(valuetype="boolean", booleanvalue="true"),
            text_cell("Zeile eins", LineBreak(), "Zeile zwei"),
        ],
        [
            TableCell(valuetype="date", datevalue="2019-03-04T13:30:00"),
            TableCell(valuetype="currency", currency="EUR", value="-8.9"),
            number_cell("1", "WAHR", stylename="Wahrheit"),
            text_cell("Müller & Söhne"),
        ],
    ]
    for cells in rows:
        row = TableRow()
        for cell in cells:
            row.addElement(cell)
        table.addElement(row)
    doc.spreadsheet.addElement(table)
    second = Table(name="Zweites Blatt")
    row = TableRow()
    row.addElement(text_cell("nicht gelesen"))
    second.addElement(row)
    doc.spreadsheet.addElement(second)
    return doc


def merged_cells():
    doc = OpenDocumentSpreadsheet()
    table = Table(name="Tabelle1")
    first = TableRow()
    first.addElement(text_cell("verbunden", numbercolumnsspanned="2"))
    first.addElement(CoveredTableCell())
    first.addElement(text_cell("C1"))
    table.addElement(first)
    second = TableRow()
    second.addElement(TableCell(numbercolumnsrepeated="2"))
    second.addElement(number_cell("0.05", "0,05"))
    table.addElement(second)
    doc.spreadsheet.addElement(table)
    return doc


def text_document():
    doc = OpenDocumentText()
    doc.text.addElement(P(text="Ein Brief, keine Tabelle."))
    return doc


# name: (file name, document, expected.txt)
CASES = {
    "value-kinds": (
        "input.fods",
        value_kinds(),
        "3 Zeilen, 4 Spalten\n"
        "Spalte 1|Spalte 2|Spalte 3|Spalte 4\n"
        "Datum|Betrag|Erledigt|Notiz\n"
        "01.03.2019|1234,56|Wahr|Zeile eins\nZeile zwei\n"
        "04.03.2019 13:30:00|-8,9|Wahr|Müller & Söhne\n",
    ),
    "merged-cells-named-xml": (
        "input.xml",
        merged_cells(),
        "2 Zeilen, 3 Spalten\nSpalte 1|Spalte 2|Spalte 3\nverbunden||C1\n||0,05\n",
    ),
}

# name: (file name, bytes, expected-error.txt)
FAIL = {
    "flat-text-document": (
        "input.fods",
        text_document().xml(),
        'Die Datei "input.fods" ist keine Tabelle (Excel, OpenDocument oder CSV)',
    ),
    "empty-fods": ("input.fods", b"", 'Die Datei "input.fods" ist leer'),
}

for name, (file_name, doc, expected) in CASES.items():
    write_case(os.path.join(HERE, name), file_name, doc.xml(), "expected.txt", expected)
for name, (file_name, data, expected) in FAIL.items():
    write_case(os.path.join(HERE, "fail", name), file_name, data, "expected-error.txt",
               expected + "\n")
