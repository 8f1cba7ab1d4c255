#!/usr/bin/python3
"""Makes the cell-rule golden cases that Python writers can make: openpyxl and XlsxWriter (.xlsx),
xlwt (.xls) and odfpy (.ods). Each case folder gets one input per producer (input.<ext>, or
input-<producer>.<ext> when a format has two) holding the same cells, and expected.txt: the texts a
German user sees, written out below beside the values the script stores (never read back from a
file). The LibreOffice case is made by libreoffice/make.sh. Broken files for fail/ are made by
writing a valid file and then changing the one stored value.

expected.txt has one line per sheet row, cells joined by "|"; a backslash, "|" and a line feed
inside a cell are written as \\\\, \\| and \\n."""
import datetime
import os
import zipfile

import openpyxl
import xlsxwriter
import xlwt
from odf.number import Boolean, BooleanStyle
from odf.opendocument import OpenDocumentSpreadsheet
from odf.style import Style
from odf.table import Table, TableCell, TableColumn, TableRow
from odf.text import LineBreak, P, S, Span, Tab

HERE = os.path.dirname(os.path.abspath(__file__))
LARGEST = 1.7976931348623157e308
SMALLEST = 5e-324


def folder(name):
    path = os.path.join(HERE, name)
    os.makedirs(path, exist_ok=True)
    return path


def escaped(text):
    return text.replace("\\", "\\\\").replace("|", "\\|").replace("\n", "\\n")


def write_expected(path, rows):
    with open(os.path.join(path, "expected.txt"), "w", encoding="utf-8") as out:
        for row in rows:
            out.write("|".join(escaped(cell) for cell in row) + "\n")


def openpyxl_file(path, rows, epoch_1904=False):
    """rows: lists of (number, format code)."""
    book = openpyxl.Workbook()
    if epoch_1904:
        book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    sheet = book.active
    for r, row in enumerate(rows, 1):
        for c, (value, code) in enumerate(row, 1):
            cell = sheet.cell(row=r, column=c, value=value)
            cell.number_format = code
    book.save(path)


def xlwt_file(path, rows, dates_1904=False):
    book = xlwt.Workbook()
    book.dates_1904 = dates_1904
    sheet = book.add_sheet("Tabelle1")
    for r, row in enumerate(rows):
        for c, (value, code) in enumerate(row):
            sheet.write(r, c, value, xlwt.easyxf(num_format_str=code))
    book.save(path)


def ods_file(path, rows, styles=(), named_styles=(), columns=(), row_styles=()):
    """rows: lists of TableCell attribute dicts or ready TableCell elements; styles go to the
    automatic styles of content.xml, named_styles to styles.xml; columns are TableColumn attribute
    dicts, row_styles the default cell style of each row (None for none)."""
    doc = OpenDocumentSpreadsheet()
    for style in styles:
        doc.automaticstyles.addElement(style)
    for style in named_styles:
        doc.styles.addElement(style)
    table = Table(name="Tabelle1")
    for column in columns:
        table.addElement(TableColumn(**column))
    for r, row in enumerate(rows):
        row_style = row_styles[r] if r < len(row_styles) else None
        tr = TableRow(defaultcellstylename=row_style) if row_style else TableRow()
        for cell in row:
            tr.addElement(TableCell(**cell) if isinstance(cell, dict) else cell)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    doc.save(path)


def replace_in_zip(path, part, old, new):
    """Rewrites one part of a zip file with old replaced by new (once, and it must be there)."""
    with zipfile.ZipFile(path) as source:
        items = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in items:
            if info.filename == part:
                assert old in data, (part, old)
                data = data.replace(old, new, 1)
            target.writestr(info, data)


# Date serials of the 1900 system, including the 29 February 1900 it counts though the year had
# none; shown as the application shows them.
def make_serials_1900():
    path = folder("serials-1900")
    rows = [
        [(1, "dd.mm.yyyy"), (59, "dd.mm.yyyy"), (60, "dd.mm.yyyy"), (60.5, "dd.mm.yyyy hh:mm"),
         (61, "dd.mm.yyyy")],
        [(0.5, "hh:mm:ss"), (46371.5, "dd.mm.yyyy hh:mm"), (1.2604166666666667, "[h]:mm"),
         (1.5, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy"), (59.75, "d/m/yy h:mm")],
    ]
    openpyxl_file(os.path.join(path, "input.xlsx"), rows)
    xlwt_file(os.path.join(path, "input.xls"), rows)
    write_expected(path, [
        ["01.01.1900", "28.02.1900", "29.02.1900", "29.02.1900 12:00:00", "01.03.1900"],
        ["12:00:00", "15.12.2026 12:00:00", "01.01.1900 06:15:00", "01.01.1900 12:00:00",
         "28.02.1900 18:00:00"],
    ])


# The 1904 system: serial 0 is 1 January 1904.
def make_serials_1904():
    path = folder("serials-1904")
    rows = [[(0, "dd.mm.yyyy"), (1, "dd.mm.yyyy"), (1.5, "dd.mm.yyyy hh:mm"),
             (44909, "dd.mm.yyyy"), (60, "dd.mm.yyyy")]]
    openpyxl_file(os.path.join(path, "input.xlsx"), rows, epoch_1904=True)
    xlwt_file(os.path.join(path, "input.xls"), rows, dates_1904=True)
    write_expected(path, [["01.01.1904", "02.01.1904", "02.01.1904 12:00:00", "15.12.2026",
                           "01.03.1904"]])


# Currency amounts: the number with up to four decimals, no symbol, no grouping; amounts beyond
# the currency type stay the number they are.
def make_currency():
    path = folder("currency")
    rows = [[(1234.56, "#,##0.00\\ [$€-407]"), (1234.56789, "#,##0.00\\ [$€-407]"),
             (9.3e14, "#,##0.00\\ [$€-407]"), (12.5, "#,##0.00\\ [$₺-41F]"),
             (0.99, "0.00\"¢\""), (7, "[$฿-41E]#,##0.00"), (-3, "#,##0.00 \"€\""),
             (1234.5, "#,##0.00 €")]]
    openpyxl_file(os.path.join(path, "input.xlsx"), rows)
    xlwt_file(os.path.join(path, "input.xls"), rows)
    currencies = ["EUR", "EUR", "EUR", "TRY", "USD", "THB", "EUR", "EUR"]
    ods_file(os.path.join(path, "input.ods"), [[
        dict(valuetype="currency", currency=code, value=repr(value))
        for (value, _), code in zip(rows[0], currencies)]])
    write_expected(path, [["1234,56", "1234,5679", "930000000000000", "12,5", "0,99", "7", "-3",
                           "1234,5"]])


# Truth values: stored as such, and as numbers in a boolean format (LibreOffice keeps a
# formula's truth value that way).
def make_booleans():
    path = folder("booleans")
    truth_format = '"TRUE";"TRUE";"FALSE"'
    book = xlsxwriter.Workbook(os.path.join(path, "input.xlsx"))
    sheet = book.add_worksheet()
    truth = book.add_format({"num_format": truth_format})
    sheet.write_boolean(0, 0, True)
    sheet.write_boolean(0, 1, False)
    sheet.write_number(0, 2, 1, truth)
    sheet.write_number(0, 3, 0, truth)
    sheet.write_formula(0, 4, "=1=1", None, True)
    sheet.write_number(0, 5, 0, book.add_format({"num_format": '"WAHR";"WAHR";"FALSCH"'}))
    book.close()

    book = xlwt.Workbook()
    sheet = book.add_sheet("Tabelle1")
    truth = xlwt.easyxf(num_format_str=truth_format)
    sheet.write(0, 0, True)
    sheet.write(0, 1, False)
    sheet.write(0, 2, 1, truth)
    sheet.write(0, 3, 0, truth)
    sheet.write(0, 4, 1, xlwt.easyxf(num_format_str='"WAHR";"WAHR";"FALSCH"'))
    sheet.write(0, 5, 0, xlwt.easyxf(num_format_str='"WAHR";"WAHR";"FALSCH"'))
    book.save(os.path.join(path, "input.xls"))

    boolean_style = BooleanStyle(name="N99")
    boolean_style.addElement(Boolean())
    cell_style = Style(name="bool", family="table-cell", datastylename="N99")
    # A named style of styles.xml with the boolean data style, and a cell style inheriting it.
    named_boolean_style = BooleanStyle(name="N98")
    named_boolean_style.addElement(Boolean())
    named_style = Style(name="Wahrheit", family="table-cell", datastylename="N98")
    inheriting_style = Style(name="erbt", family="table-cell", parentstylename="Wahrheit")
    ods_file(os.path.join(path, "input.ods"), [[
        dict(valuetype="boolean", booleanvalue="true"),
        dict(valuetype="boolean", booleanvalue="false"),
        dict(valuetype="float", value="1", stylename="bool", formula="of:=1=1"),
        dict(valuetype="float", value="0", stylename="bool", formula="of:=1=2"),
        dict(valuetype="float", value="-1", stylename="bool", formula="of:=TRUE()"),
        dict(valuetype="float", value="0", stylename="erbt", formula="of:=FALSE()"),
    ]], styles=(boolean_style, cell_style, inheriting_style),
             named_styles=(named_boolean_style, named_style))
    write_expected(path, [["Wahr", "Falsch", "Wahr", "Falsch", "Wahr", "Falsch"]])


# The largest and smallest doubles load and show in the general format. XlsxWriter stores 16
# significant digits, which rounds the largest double up beyond it.
def make_extreme_numbers():
    path = folder("extreme-numbers")
    values = [LARGEST, -LARGEST, SMALLEST, 1e-300, -SMALLEST]
    openpyxl_file(os.path.join(path, "input.xlsx"), [[(v, "General") for v in values]])
    book = xlsxwriter.Workbook(os.path.join(path, "input-xlsxwriter.xlsx"))
    sheet = book.add_worksheet()
    for c, value in enumerate(values):
        sheet.write_number(0, c, value)
    book.close()
    xlwt_file(os.path.join(path, "input.xls"), [[(v, "General") for v in values]])
    ods_file(os.path.join(path, "input.ods"),
             [[dict(valuetype="float", value=repr(v)) for v in values]])
    # Spreadsheet programs that keep 15 significant digits.
    ods_file(os.path.join(path, "input-15-digits.ods"),
             [[dict(valuetype="float", value="%.14E" % v) for v in values]])
    write_expected(path, [["1,79769313486232E308", "-1,79769313486232E308",
                           "4,94065645841247E-324", "1E-300", "-4,94065645841247E-324"]])


def text_cell(*content):
    cell = TableCell(valuetype="string")
    paragraph = P()
    for piece in content:
        if piece == "¶":
            cell.addElement(paragraph)
            paragraph = P()
        elif isinstance(piece, str):
            paragraph.addText(piece)
        else:
            paragraph.addElement(piece)
    cell.addElement(paragraph)
    return cell


# Text of .ods cells: runs of spaces written as <text:s/>, tabs, line breaks, carriage returns,
# paragraphs; spaces of the markup itself collapse.
def make_ods_text():
    path = folder("ods-text")
    ods_file(os.path.join(path, "input.ods"), [[
        text_cell("a", S(c="3"), "b", S(), " c"),
        text_cell("eins", LineBreak(), "zwei"),
        text_cell("x", Tab(), "y"),
        text_cell("CRMARK"),
        text_cell("p1", "¶", "p2", "¶", "p3"),
        text_cell("  lead  inner"),
        text_cell("a ", Span(text=" b")),
        text_cell(S(c="2"), "zwei vorn"),
    ]])
    # odfpy writes a carriage return as itself, which XML reads as a line end; a producer that
    # means one writes it as a character reference.
    replace_in_zip(os.path.join(path, "input.ods"), "content.xml", b"CRMARK",
                   b"x&#13;y&#9;z")
    write_expected(path, [["a   b  c", "eins\nzwei", "x\ty", "x\ry\tz", "p1\np2\np3",
                           "lead inner", "a b", "  zwei vorn"]])


# LibreOffice keeps a truth value as a float whose cell style shows it with a boolean data style,
# and names that style once for a whole column or row instead of on each cell. A cell's own style
# comes before its row's, and the row's before its column's.
def make_booleans_default_styles():
    path = folder("booleans-default-styles")
    boolean_style = BooleanStyle(name="N99")
    boolean_style.addElement(Boolean())
    truth = Style(name="ce1", family="table-cell", datastylename="N99")
    plain = Style(name="ce2", family="table-cell")
    ods_file(os.path.join(path, "input.ods"), [
        [dict(valuetype="float", value="1", formula="of:=1=1"),
         dict(valuetype="float", value="0", formula="of:=1=2"),
         dict(valuetype="float", value="1"),
         dict(valuetype="float", value="1", stylename="ce2")],
        [dict(valuetype="float", value="0"),
         dict(valuetype="float", value="1"),
         dict(valuetype="float", value="1"),
         dict(valuetype="float", value="0", stylename="ce1")],
    ], styles=(boolean_style, truth, plain),
        columns=(dict(numbercolumnsrepeated="2", defaultcellstylename="ce1"),
                 dict(defaultcellstylename="Default"),
                 dict(numbercolumnsrepeated="1021", defaultcellstylename="ce1")),
        row_styles=(None, "ce2"))
    write_expected(path, [["Wahr", "Falsch", "1", "1"], ["0", "1", "1", "Falsch"]])


# Dates of files that store them as ISO dates are the dates written, also before 1 March 1900:
# the 1900 leap day belongs to serial numbers only.
def make_iso_dates_before_1900():
    path = folder("iso-dates-before-march-1900")
    dates = ["1899-12-31T12:00:00", "1900-01-01", "1900-02-28", "1900-02-28T18:00:00",
             "1900-03-01", "1899-12-30T06:00:00"]
    ods_file(os.path.join(path, "input.ods"),
             [[dict(valuetype="date", datevalue=d) for d in dates]])
    # Dates written as ISO dates (t="d"), as newer spreadsheet programs may store them.
    book = openpyxl.Workbook(iso_dates=True)
    sheet = book.active
    for c, text in enumerate(dates, 1):
        cell = sheet.cell(row=1, column=c, value=datetime.datetime.fromisoformat(text))
        cell.number_format = "dd.mm.yyyy hh:mm"
    book.save(os.path.join(path, "input.xlsx"))
    write_expected(path, [["31.12.1899 12:00:00", "01.01.1900", "28.02.1900",
                           "28.02.1900 18:00:00", "01.03.1900", "06:00:00"]])


# Cells of several paragraphs keep one line end between two paragraphs, an empty paragraph giving
# an empty line; the white space of the markup around the paragraphs' text is no text.
def make_ods_paragraphs():
    path = folder("ods-paragraphs")
    ods_file(os.path.join(path, "input.ods"), [[
        text_cell("a", "¶", "¶", "b"),
        text_cell("PRETTY"),
        text_cell("¶", "x"),
        text_cell("y", "¶"),
    ]])
    # A writer that indents its markup puts line ends and spaces inside the paragraphs.
    replace_in_zip(os.path.join(path, "input.ods"), "content.xml", b"<text:p>PRETTY</text:p>",
                   b"<text:p>a\n      </text:p>\n     <text:p/>\n     <text:p>\n      b  "
                   b"<text:s/></text:p>")
    # The spaces of the markup before <text:s/> are one space, and <text:s/> another.
    write_expected(path, [["a\n\nb", "a\n\nb  ", "\nx", "y\n"]])


# Other programs store the largest number typed into a cell (1.79769313486232E308, rounded up
# beyond the largest double) as infinity; such a cell shows that number again. A stored value that
# is no number (NaN) is the error #NUM!.
def make_infinite_numbers():
    path = folder("infinite-numbers")
    values = [float("inf"), float("-inf"), float("nan"), 1.5]
    xlwt_file(os.path.join(path, "input.xls"), [[(v, "General") for v in values]])
    ods_file(os.path.join(path, "input.ods"), [[
        dict(valuetype="float", value="inf"), dict(valuetype="float", value="-Infinity"),
        dict(valuetype="float", value="NaN"), dict(valuetype="float", value="1.5")]])
    ods_file(os.path.join(path, "input-currency.ods"), [[
        dict(valuetype="currency", currency="EUR", value=v)
        for v in ("INF", "-INF", "nan", "1.5")]])
    write_expected(path, [["1,79769313486232E308", "-1,79769313486232E308", "#ZAHL!", "1,5"]])


# Error cells, shown by their German names as a load with error values as text shows them. Excel
# stores a picture placed in a cell as the error #VALUE! with a reference to the picture (vm).
def make_error_cells():
    path = folder("error-cells")
    names = ["#DIV/0!", "#N/A", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!"]
    book = openpyxl.Workbook()
    sheet = book.active
    for c, name in enumerate(names, 1):
        sheet.cell(row=1, column=c).value = name
        sheet.cell(row=1, column=c).data_type = "e"
    sheet.cell(row=2, column=1, value="Bild")
    sheet.cell(row=2, column=2).value = "#VALUE!"
    sheet.cell(row=2, column=2).data_type = "e"
    book.save(os.path.join(path, "input.xlsx"))
    replace_in_zip(os.path.join(path, "input.xlsx"), "xl/worksheets/sheet1.xml",
                   b'<c r="B2" t="e">', b'<c r="B2" t="e" vm="1">')

    book = xlwt.Workbook()
    sheet = book.add_sheet("Tabelle1")
    # The error numbers of the binary format, in the order of names.
    for c, number in enumerate([0x07, 0x2A, 0x0F, 0x17, 0x1D, 0x24, 0x00]):
        sheet.row(0).set_cell_error(c, number)
    sheet.write(1, 0, "Bild")
    sheet.row(1).set_cell_error(1, 0x0F)
    book.save(os.path.join(path, "input.xls"))

    # LibreOffice keeps a formula's error as a float with the error's name as the cell's text.
    def error_cell(name):
        cell = TableCell(valuetype="float", value="0", formula="of:=NA()")
        cell.setAttrNS("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0",
                       "value-type", "error")
        cell.addElement(P(text=name))
        return cell
    ods_file(os.path.join(path, "input.ods"),
             [[error_cell(name) for name in names],
              [dict(valuetype="string", stringvalue="Bild"), error_cell("#VALUE!")]])
    write_expected(path, [["#DIV/0!", "#NV", "#WERT!", "#BEZUG!", "#NAME?", "#ZAHL!", "#NULL!"],
                          ["Bild", "#WERT!", "", "", "", "", ""]])


# Cells holding the empty text count for the used range, as the application's last cell does:
# a sheet whose last row and column hold only "" is as large as they say.
def make_empty_texts():
    path = folder("empty-texts")
    # A shared string that is empty, and an inline string without text.
    book = xlsxwriter.Workbook(os.path.join(path, "input.xlsx"))
    sheet = book.add_worksheet()
    sheet.write_string(0, 0, "a")
    sheet.write_string(1, 2, "INLINE")
    sheet.write_string(2, 1, "EMPTY")
    book.close()
    replace_in_zip(os.path.join(path, "input.xlsx"), "xl/sharedStrings.xml", b"<t>EMPTY</t>",
                   b"<t/>")
    replace_in_zip(os.path.join(path, "input.xlsx"), "xl/worksheets/sheet1.xml",
                   b'<c r="C2" t="s"><v>1</v></c>', b'<c r="C2" t="inlineStr"><is><t/></is></c>')
    # openpyxl writes "" as an inline string with no text element at all.
    book = openpyxl.Workbook()
    book.active["A1"] = "a"
    book.active["B3"] = ""
    book.active["C2"] = ""
    book.save(os.path.join(path, "input-openpyxl.xlsx"))

    book = xlwt.Workbook()
    sheet = book.add_sheet("Tabelle1")
    sheet.write(0, 0, "a")
    sheet.write(2, 1, "")
    sheet.row(1).set_cell_text(2, "")
    book.save(os.path.join(path, "input.xls"))

    empty = dict(valuetype="string")
    ods_file(os.path.join(path, "input.ods"), [
        [dict(valuetype="string", stringvalue="a")],
        [TableCell(numbercolumnsrepeated="2"), text_cell("")],
        [TableCell(), text_cell()],
    ])
    write_expected(path, [["a", "", ""], ["", "", ""], ["", "", ""]])


# An .ods package without its mimetype entry, and without a manifest naming its type, is still
# an OpenDocument spreadsheet when content.xml holds one.
def make_ods_without_mimetype():
    path = folder("ods-without-mimetype")
    for name, dropped in (("input.ods", ("mimetype", "META-INF/manifest.xml")),
                          ("input-manifest-only.ods", ("mimetype",))):
        target = os.path.join(path, name)
        ods_file(target, [[dict(valuetype="string", stringvalue="ohne"),
                           dict(valuetype="float", value="2.5")]])
        with zipfile.ZipFile(target) as source:
            items = [(info, source.read(info.filename)) for info in source.infolist()
                     if info.filename not in dropped]
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
            for info, data in items:
                out.writestr(info, data)
    write_expected(path, [["ohne", "2,5"]])


# Refusals: a number beyond the largest double or none at all, a date that does not exist.
def make_fail_cases():
    def fail_case(name, message):
        path = folder(os.path.join("fail", name))
        with open(os.path.join(path, "expected-error.txt"), "w", encoding="utf-8") as out:
            out.write(message + "\n")
        return path

    path = fail_case("xlsx-number-too-large",
                     'Die Datei "input.xlsx" ist beschädigt: die Zelle A1 im Tabellenblatt '
                     '"Sheet" enthält einen ungültigen Wert')
    openpyxl_file(os.path.join(path, "input.xlsx"), [[(1.5, "General")]])
    replace_in_zip(os.path.join(path, "input.xlsx"), "xl/worksheets/sheet1.xml", b"<v>1.5</v>",
                   b"<v>1.8E308</v>")

    path = fail_case("ods-number-too-large",
                     'Die Datei "input.ods" ist beschädigt: Sie enthält im Tabellenblatt '
                     '"Tabelle1" in Zelle A1 einen ungültigen Zahlenwert "1E309"')
    ods_file(os.path.join(path, "input.ods"), [[dict(valuetype="float", value="1E309")]])

    path = fail_case("ods-date-does-not-exist",
                     'Die Datei "input.ods" ist beschädigt: Sie enthält im Tabellenblatt '
                     '"Tabelle1" in Zelle A1 ein ungültiges Datum "2026-13-01"')
    ods_file(os.path.join(path, "input.ods"), [[dict(valuetype="date", datevalue="2026-13-01")]])


if __name__ == "__main__":
    make_serials_1900()
    make_serials_1904()
    make_currency()
    make_booleans()
    make_extreme_numbers()
    make_ods_text()
    make_booleans_default_styles()
    make_iso_dates_before_1900()
    make_ods_paragraphs()
    make_infinite_numbers()
    make_error_cells()
    make_empty_texts()
    make_ods_without_mimetype()
    make_fail_cases()
