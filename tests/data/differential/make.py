#!/usr/bin/python3
"""Makes the workbooks of the differential check, the same table written by several producers:
openpyxl (values.openpyxl.xlsx), XlsxWriter (values.xlsxwriter.xlsx, with formulas and their
results), xlwt (values.xlwt.xls), odfpy (values.odfpy.ods, with formulas and their results), and
LibreOffice and gnumeric's ssconvert, which convert the XlsxWriter workbook into each of their
formats (values.libreoffice.*, values.gnumeric.*). errors.<producer>.* hold error values, which the
program refuses to turn into text; dates1904.<producer>.* hold the table in workbooks that count
dates from 1904. Needs python3-openpyxl, python3-xlsxwriter, python3-xlwt,
python3-odf, libreoffice-calc and gnumeric. Run: python3 make.py"""
import datetime
import os
import shutil
import subprocess
import tempfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
import xlsxwriter
import xlwt
from odf import teletype
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

HERE = os.path.dirname(os.path.abspath(__file__))
CALCEXT = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"


class Money:
    """An amount in euro, written in a currency format."""

    def __init__(self, amount):
        self.amount = amount


class Serial1900:
    """A date given by its serial in the 1900 date system, for the day no date object holds:
    60 is the 29 February 1900 that the system counts although the year had none."""

    def __init__(self, serial):
        self.serial = serial


class Formula:
    """A formula with the result the producer stores beside it."""

    def __init__(self, text, result):
        self.text = text
        self.result = result


# The table: one kind of value per row. None leaves a cell empty; the empty row stays inside the
# used range.
ROWS = [
    ["Art", "Wert", "Zweiter Wert"],
    ["Text", "Grüße aus Köln", "  zwei Leerzeichen  "],
    ["Unicode", "漢字 😀 Ελληνικά", "a|b\\c"],
    ["Ziffern als Text", "007", "1,5"],
    ["Ganzzahl", 42, -7],
    ["Bruch", 1.5, -0.25],
    ["Klein", 0.0001, 0.000123456],
    ["Sehr klein", 1.5e-7, -2.5e-10],
    ["Groß", 123456789012345, 1e15],
    ["Sehr groß", 1.2345678901234567e20, -9.87654321e100],
    ["Periodisch", 1 / 3, 2 / 3],
    ["Rundung", 0.1 + 0.2, 1234.5678],
    [None, None, None],
    ["Datum", datetime.date(2024, 2, 29), datetime.date(1999, 12, 31)],
    ["Datum und Zeit", datetime.datetime(2023, 12, 31, 13, 45, 30), datetime.datetime(2026, 12, 15, 0, 0, 1)],
    ["Zeit", datetime.time(6, 30), datetime.time(23, 59, 59)],
    ["Wahrheitswert", True, False],
    ["Währung", Money(1234.5), Money(-3)],
    ["Währung gerundet", Money(0.005), Money(1234567.891)],
    ["Nur eine Zelle", "links", None],
]
# Days around the one the 1900 date system counts in excess, in the workbooks with that system.
EARLY_DATE_ROWS = [
    ["Frühe Daten", datetime.date(1900, 1, 1), datetime.date(1900, 2, 28)],
    ["Schalttag 1900", Serial1900(60), datetime.date(1900, 3, 1)],
]
FORMULA_ROWS = [
    ["Formel", Formula("=B5*2", 84), Formula('="ab"&"cd"', "abcd")],
    ["Formel Wahrheitswert", Formula("=B5>1", True), Formula("=DATE(2024,2,29)", datetime.date(2024, 2, 29))],
]
ERROR_ROWS = [
    ["Fehler", Formula("=1/0", "#DIV/0!"), Formula("=NA()", "#N/A")],
]

DATE_FORMAT = "dd.mm.yyyy"
DATETIME_FORMAT = "dd.mm.yyyy hh:mm:ss"
TIME_FORMAT = "hh:mm:ss"
EURO_FORMAT = '#,##0.00 [$€-407]'


def number_format(value):
    if isinstance(value, datetime.datetime):
        return DATETIME_FORMAT
    if isinstance(value, (datetime.date, Serial1900)):
        return DATE_FORMAT
    if isinstance(value, datetime.time):
        return TIME_FORMAT
    if isinstance(value, Money):
        return EURO_FORMAT
    return None


def stored_number(value):
    """What a workbook stores for the value: the amount of money, the serial of a Serial1900."""
    if isinstance(value, Money):
        return value.amount
    if isinstance(value, Serial1900):
        return value.serial
    return value


def filled_cells(rows):
    """(row, column, value) of every cell with a value, counted from 0."""
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is not None:
                yield r, c, value


def write_openpyxl(rows, path, date_1904=False):
    book = openpyxl.Workbook()
    if date_1904:
        book.epoch = CALENDAR_MAC_1904
    sheet = book.active
    sheet.title = "Werte"
    for r, c, value in filled_cells(rows):
        if isinstance(value, Formula):
            # openpyxl stores no formula results, so the result is written as the value.
            value = value.result
        cell = sheet.cell(r + 1, c + 1, stored_number(value))
        if number_format(value):
            cell.number_format = number_format(value)
    book.save(path)


def write_xlsxwriter(rows, path, date_1904=False):
    book = xlsxwriter.Workbook(path, {"date_1904": date_1904})
    epoch = datetime.date(1904, 1, 1) if date_1904 else datetime.date(1899, 12, 30)
    sheet = book.add_worksheet("Werte")
    formats = {}

    def style(value):
        code = number_format(value)
        if code and code not in formats:
            formats[code] = book.add_format({"num_format": code})
        return formats.get(code)

    for r, c, value in filled_cells(rows):
        if isinstance(value, Formula):
            result = value.result
            if isinstance(result, datetime.date):
                result = (result - epoch).days
            sheet.write_formula(r, c, value.text, style(value.result), result)
        elif isinstance(value, (Money, Serial1900)):
            sheet.write_number(r, c, stored_number(value), style(value))
        elif isinstance(value, str):
            sheet.write_string(r, c, value)
        elif isinstance(value, (datetime.date, datetime.time)):
            sheet.write_datetime(r, c, value, style(value))
        else:
            sheet.write(r, c, value)
    book.close()


def write_xlwt(rows, path):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Werte")
    errors = {"#DIV/0!": 0x07, "#N/A": 0x2A}
    for r, c, value in filled_cells(rows):
        if isinstance(value, Formula):
            # xlwt stores no formula results, so the result is written as the value.
            value = value.result
        if value in errors:
            sheet.row(r).set_cell_error(c, errors[value])
        elif number_format(value):
            sheet.write(r, c, stored_number(value), xlwt.easyxf(num_format_str=number_format(value)))
        else:
            sheet.write(r, c, value)
    book.save(path)


def odf_cell(value):
    if isinstance(value, Formula):
        result = value.result
        formula = "of:" + value.text.replace("B5", "[.B5]").replace(",", ";")
        if isinstance(result, str) and result.startswith("#"):
            cell = TableCell(formula=formula, valuetype="float", value="0")
            # LibreOffice's mark of an error result.
            cell.setAttrNS(CALCEXT, "value-type", "error")
            cell.addElement(P(text=result))
            return cell
        cell = odf_cell(result)
        cell.setAttribute("formula", formula)
        return cell
    if isinstance(value, bool):
        return TableCell(valuetype="boolean", booleanvalue="true" if value else "false")
    if isinstance(value, Money):
        return TableCell(valuetype="currency", currency="EUR", value=repr(float(value.amount)))
    if isinstance(value, Serial1900):
        # OpenDocument stores dates, not serials, and has no such day: the serial stays a number.
        return TableCell(valuetype="float", value=repr(value.serial))
    if isinstance(value, (int, float)):
        return TableCell(valuetype="float", value=repr(value))
    if isinstance(value, datetime.datetime):
        return TableCell(valuetype="date", datevalue=value.isoformat())
    if isinstance(value, datetime.date):
        return TableCell(valuetype="date", datevalue=value.isoformat())
    if isinstance(value, datetime.time):
        return TableCell(valuetype="time", timevalue=value.strftime("PT%HH%MM%SS"))
    cell = TableCell(valuetype="string")
    paragraph = P()
    # Runs of spaces as text:s elements, which the format needs to keep them.
    teletype.addTextToElement(paragraph, value)
    cell.addElement(paragraph)
    return cell


def write_odfpy(rows, path):
    document = OpenDocumentSpreadsheet()
    table = Table(name="Werte")
    for row in rows:
        table_row = TableRow()
        for value in row:
            table_row.addElement(TableCell() if value is None else odf_cell(value))
        table.addElement(table_row)
    document.spreadsheet.addElement(table)
    document.save(path)


def convert(source, folder, name, producer):
    """LibreOffice's or gnumeric's own .xlsx, .xls and .ods of the source workbook."""
    with tempfile.TemporaryDirectory() as work:
        for ext, libreoffice_filter, gnumeric_exporter in [
                ("xlsx", "Calc MS Excel 2007 XML", "Gnumeric_Excel:xlsx2"),
                ("xls", "MS Excel 97", "Gnumeric_Excel:excel_biff8"),
                ("ods", "calc8", "Gnumeric_OpenCalc:odf")]:
            target = os.path.join(folder, "%s.%s.%s" % (name, producer, ext))
            if producer == "libreoffice":
                subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                                "--convert-to", ext + ":" + libreoffice_filter, "--outdir", work, source],
                               check=True, stdout=subprocess.DEVNULL)
                shutil.move(os.path.join(work, os.path.splitext(os.path.basename(source))[0] + "." + ext),
                            target)
            else:
                subprocess.run(["ssconvert", "--recalc", "-T", gnumeric_exporter, source, target],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, LC_ALL="C"))


def make(name, rows, date_1904=False):
    """The workbooks of every producer; with date_1904 only those of the producers that write
    workbooks counting dates from 1904."""
    write_openpyxl(rows, os.path.join(HERE, name + ".openpyxl.xlsx"), date_1904)
    if not date_1904:
        write_xlwt(rows, os.path.join(HERE, name + ".xlwt.xls"))
        write_odfpy(rows, os.path.join(HERE, name + ".odfpy.ods"))
    source = os.path.join(HERE, name + ".xlsxwriter.xlsx")
    write_xlsxwriter(rows, source, date_1904)
    convert(source, HERE, name, "libreoffice")
    convert(source, HERE, name, "gnumeric")


if __name__ == "__main__":
    make("values", ROWS + EARLY_DATE_ROWS + FORMULA_ROWS)
    make("errors", ROWS[:2] + ERROR_ROWS)
    make("dates1904", ROWS + FORMULA_ROWS, date_1904=True)
