"""Workbooks as Debian's independent readers deliver them: python3-xlrd for .xls, python3-openpyxl
for .xlsx (with the formulas' saved results), python3-odf for .ods. The first sheet comes as rows
of equal length, from A1 to the last used cell, of typed values: None (no value), str, bool, int
or float, Money (a number in a currency format), Serial (a number in a date or time format, as
the days from 1899-12-30 to the day the reader names, also in workbooks of the 1904 system; a time
of day alone stays below 1) and Error ("#DIV/0!" and the like). Neither xlrd nor openpyxl can name
29 February 1900, which the 1900 date system counts as serial 60: both read it as 28 February."""
import datetime
import os
import warnings
from collections import namedtuple

import openpyxl
import xlrd
from odf import teletype
from odf.namespaces import OFFICENS, STYLENS, TABLENS
from odf.number import BooleanStyle
from odf.opendocument import load as load_ods
from odf.style import Style
from odf.table import Table, TableRow
from openpyxl.utils.datetime import to_excel

# gnumeric's .xlsx files come without a default cell style, which openpyxl notes on every load.
warnings.filterwarnings("ignore", "Workbook contains no default style")

SERIAL_START = datetime.datetime(1899, 12, 30)
ERROR_NAMES = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"}
CALCEXT = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"
# Symbols that make a number format show a currency amount.
CURRENCY_SYMBOLS = "$€£¥¢¤₹₽₩₺₪₫฿₴₱₣"

Money = namedtuple("Money", "amount")
Serial = namedtuple("Serial", "days")
Error = namedtuple("Error", "name")
# rows: the first sheet; sheets: every sheet's name in tab order; active: the active one's index.
Workbook = namedtuple("Workbook", "rows sheets active")


def days_from_serial_start(moment):
    return (moment - SERIAL_START) / datetime.timedelta(days=1)


def shows_currency(format_code):
    """Whether a number format shows a currency symbol: one written in the code (also quoted or
    escaped) or a [$symbol-locale] tag. Padding (_x) and fill (*x) characters are never shown."""
    i = 0
    while i < len(format_code):
        c = format_code[i]
        if c in "_*":
            i += 2
            continue
        if c == "[":
            end = format_code.find("]", i)
            inside = format_code[i + 1:end if end >= 0 else len(format_code)]
            if inside.startswith("$") and inside[1:].split("-")[0]:
                return True
            i = end + 1 if end >= 0 else len(format_code)
            continue
        if c in CURRENCY_SYMBOLS:
            return True
        i += 1
    return False


def xls_value(book, cell):
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return None
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return bool(cell.value)
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return Error(xlrd.error_text_from_code[cell.value])
    if cell.ctype == xlrd.XL_CELL_DATE:
        if cell.value < 1 and book.datemode == 0:
            return Serial(cell.value)
        return Serial(days_from_serial_start(xlrd.xldate_as_datetime(cell.value, book.datemode)))
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        code = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        return Money(cell.value) if shows_currency(code) else cell.value
    return cell.value


def read_xls(path):
    """xlrd does not read the workbook's own note of the active sheet: it is the sheet xlrd
    reports as shown, else the first selected one."""
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    rows = [[xls_value(book, sheet.cell(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    sheets = book.sheets()
    shown = [i for i, s in enumerate(sheets) if s.sheet_visible] or \
        [i for i, s in enumerate(sheets) if s.sheet_selected] or [0]
    return Workbook(rows, [s.name for s in sheets], shown[0])


def xlsx_value(book, cell):
    value = cell.value
    if value is None:
        return None
    if cell.data_type == "e":
        return Error(value)
    if cell.is_date:
        if isinstance(value, datetime.datetime):
            return Serial(days_from_serial_start(value))
        # openpyxl hands out serials below 1 as times and elapsed times as durations, both
        # without the workbook's epoch.
        return Serial(to_excel(value) + days_from_serial_start(book.epoch))
    if cell.data_type == "n" and shows_currency(cell.number_format):
        return Money(value)
    return value


def read_xlsx(path):
    book = openpyxl.load_workbook(path, data_only=True)
    rows = [[xlsx_value(book, cell) for cell in row] for row in book.worksheets[0].iter_rows()]
    # A chart sheet is no worksheet; when one is active, the first worksheet counts as active.
    active = book.worksheets.index(book.active) if book.active in book.worksheets else 0
    return Workbook(rows, [s.title for s in book.worksheets], active)


def boolean_cell_styles(document):
    """The cell styles whose data style shows numbers as TRUE or FALSE, as LibreOffice writes
    booleans that came from another format."""
    boolean_styles = {s.getAttrNS(STYLENS, "name") for s in document.getElementsByType(BooleanStyle)}
    return {s.getAttrNS(STYLENS, "name") for s in document.getElementsByType(Style)
            if s.getAttrNS(STYLENS, "data-style-name") in boolean_styles}


def element_name(node):
    return getattr(node, "qname", (None, None))[1]


def ods_value(cell, boolean_styles):
    kind = cell.getAttrNS(OFFICENS, "value-type")
    if cell.getAttrNS(CALCEXT, "value-type") == "error":
        return Error(teletype.extractText(cell))
    if kind == "float" and cell.getAttrNS(TABLENS, "style-name") in boolean_styles:
        return float(cell.getAttrNS(OFFICENS, "value")) != 0
    if kind in ("float", "percentage"):
        return float(cell.getAttrNS(OFFICENS, "value"))
    if kind == "currency":
        return Money(float(cell.getAttrNS(OFFICENS, "value")))
    if kind == "boolean":
        return cell.getAttrNS(OFFICENS, "boolean-value") == "true"
    if kind == "date":
        moment = datetime.datetime.fromisoformat(cell.getAttrNS(OFFICENS, "date-value"))
        return Serial(days_from_serial_start(moment))
    if kind == "time":
        hours, rest = cell.getAttrNS(OFFICENS, "time-value")[2:].split("H")
        minutes, seconds = rest.split("M")
        return Serial((int(hours) * 3600 + int(minutes) * 60 + float(seconds.rstrip("S"))) / 86400)
    if kind == "string" and cell.getAttrNS(TABLENS, "formula") and \
            cell.getAttrNS(OFFICENS, "string-value") in ERROR_NAMES:
        # gnumeric saves a formula's error result as its name in a text result.
        return Error(cell.getAttrNS(OFFICENS, "string-value"))
    if kind == "string":
        return "\n".join(teletype.extractText(p) for p in cell.childNodes if element_name(p) == "p")
    return None


def read_ods(path):
    """The first sheet up to its last cell with a value; runs of empty cells and rows that reach
    to the sheet's edge are not spelled out."""
    document = load_ods(path)
    boolean_styles = boolean_cell_styles(document)
    tables = document.getElementsByType(Table)
    rows = []
    empty_rows = 0
    for table_row in tables[0].getElementsByType(TableRow):
        row = []
        empty_cells = 0
        for cell in table_row.childNodes:
            if element_name(cell) not in ("table-cell", "covered-table-cell"):
                continue
            value = ods_value(cell, boolean_styles)
            repeat = int(cell.getAttrNS(TABLENS, "number-columns-repeated") or 1)
            if value is None:
                empty_cells += repeat
            else:
                row.extend([None] * empty_cells + [value] * repeat)
                empty_cells = 0
        repeat = int(table_row.getAttrNS(TABLENS, "number-rows-repeated") or 1)
        if row:
            rows.extend([[]] * empty_rows + [row] * repeat)
            empty_rows = 0
        else:
            empty_rows += repeat
    width = max((len(row) for row in rows), default=0)
    rows = [row + [None] * (width - len(row)) for row in rows]
    return Workbook(rows, [t.getAttrNS(TABLENS, "name") for t in tables], 0)


READERS = {".xls": read_xls, ".xlsx": read_xlsx, ".ods": read_ods}


def read_workbook(path):
    """The workbook by the reader for its file name's extension."""
    return READERS[os.path.splitext(path)[1]](path)
