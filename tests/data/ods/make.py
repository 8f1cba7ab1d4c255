#!/usr/bin/python3
"""Makes the .ods golden cases with python3-odf: each folder gets input.ods and expected.txt (the dump
of the first sheet, written out by hand from what the script put in) and, where the sheet list
matters, expected-sheets.txt. Broken files for fail/ are made the same way and then damaged.
The case made by gnumeric is in make-ssconvert.sh."""
import datetime
import io
import os
import zipfile

from odf.config import ConfigItem, ConfigItemMapEntry, ConfigItemMapIndexed, ConfigItemSet
from odf.office import Annotation
from odf.opendocument import OpenDocumentSpreadsheet, OpenDocumentText
from odf.style import Style, TableCellProperties
from odf.table import CoveredTableCell, Table, TableColumn, TableRow, TableCell
from odf.text import LineBreak, P, S, Span, Tab

HERE = os.path.dirname(os.path.abspath(__file__))
CALCEXT = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"


def serial(value):
    start = datetime.datetime(1899, 12, 30)
    if isinstance(value, datetime.date) and not isinstance(value, datetime.datetime):
        value = datetime.datetime(value.year, value.month, value.day)
    delta = value - start
    return delta.days + delta.seconds / 86400


def num(value):
    return "%.15g" % value


def new_document(*names):
    doc = OpenDocumentSpreadsheet()
    style = Style(name="ce1", family="table-cell")
    style.addElement(TableCellProperties(backgroundcolor="#ffff00"))
    doc.automaticstyles.addElement(style)
    tables = []
    for name in names:
        table = Table(name=name)
        table.addElement(TableColumn(numbercolumnsrepeated="1024"))
        doc.spreadsheet.addElement(table)
        tables.append(table)
    return doc, tables


def row(table, *cells, **attrs):
    r = TableRow(**attrs)
    for cell in cells:
        r.addElement(cell)
    table.addElement(r)
    return r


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


def save(doc, folder, expected, sheets=None):
    path = os.path.join(HERE, folder)
    os.makedirs(path, exist_ok=True)
    doc.save(os.path.join(path, "input.ods"))
    with open(os.path.join(path, "expected.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(expected)
    if sheets is not None:
        with open(os.path.join(path, "expected-sheets.txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(sheets)


# Every value type of the format, one per column.
doc, (table,) = new_document("Werte")
day = datetime.date(2024, 2, 1)
moment = datetime.datetime(2024, 2, 1, 13, 30)
row(table,
    TableCell(valuetype="float", value="1.5"),
    TableCell(valuetype="percentage", value="0.15"),
    TableCell(valuetype="currency", currency="EUR", value="12.5"),
    TableCell(valuetype="date", datevalue="2024-02-01"),
    TableCell(valuetype="date", datevalue="2024-02-01T13:30:00"),
    TableCell(valuetype="time", timevalue="PT13H30M00S"),
    TableCell(valuetype="boolean", booleanvalue="true"),
    TableCell(valuetype="boolean", booleanvalue="false"),
    text_cell("Text"),
    TableCell(valuetype="float", value="-1E-7"))
save(doc, "odf-value-kinds",
     "1x10\n" + "|".join(["n:1.5", "n:0.15", "c:12.5", "d:" + num(serial(day)), "d:" + num(serial(moment)),
                          "d:" + num(13.5 / 24), "b:1", "b:0", "t:Text", "n:-1e-07"]) + "\n")

# Dates around the start of the day count and times beyond a day or below zero.
doc, (table,) = new_document("Zeiten")
dates = ["1899-12-30", "1900-03-01", "1850-06-15", "2024-02-29T23:59:59.5"]
# A duration is a serial of the 1900 system, whose day 1 is 1 January 1900: 36 hours show as
# 1 January 1900, 12:00, the day 2.5 counted from 1899-12-30.
durations = [("PT36H", 2.5), ("-PT6H", -0.25), ("P1DT12H30M", 2.5 + 0.5 / 24), ("PT0.5S", 0.5 / 86400)]
row(table, *[TableCell(valuetype="date", datevalue=d) for d in dates])
row(table, *[TableCell(valuetype="time", timevalue=t) for t, _ in durations])
leap_second = serial(datetime.datetime(2024, 2, 29, 23, 59, 59)) + 0.5 / 86400
save(doc, "odf-date-edge-cases",
     "2x4\n" + "|".join("d:" + num(v) for v in [0, serial(datetime.date(1900, 3, 1)),
                                                 serial(datetime.date(1850, 6, 15)), leap_second]) + "\n"
     + "|".join("d:" + num(v) for _, v in durations) + "\n")

# Text as the format marks it up: kept spaces, tabs, line breaks, paragraphs, spans, comments.
doc, (table,) = new_document("Texte")
two_paragraphs = TableCell(valuetype="string")
two_paragraphs.addElement(P(text="Absatz eins"))
two_paragraphs.addElement(P(text="Absatz zwei"))
with_comment = text_cell("sichtbar")
note = Annotation()
note.addElement(P(text="Kommentar, kein Zellinhalt"))
with_comment.insertBefore(note, with_comment.childNodes[0])
row(table,
    text_cell(S(c=2), "zwei führend"),
    text_cell("a", Tab(), "b"),
    text_cell("zwei", LineBreak(), "Zeilen"),
    two_paragraphs,
    text_cell(Span(text="fett"), " und ", Span(text="normal")),
    with_comment)
row(table,
    text_cell("Grüße 😀 中文 한국어"),
    text_cell("a ", S(c=3), "b"),
    text_cell("<&>\"'|\\"))
save(doc, "odf-text-markup",
     "2x6\n"
     "t:  zwei führend|t:a\tb|t:zwei\\nZeilen|t:Absatz eins\\nAbsatz zwei|t:fett und normal|t:sichtbar\n"
     "t:Grüße 😀 中文 한국어|t:a    b|t:<&>\"'\\|\\\\|||\n")

# Repeated rows and cells, as a spreadsheet application writes them: values repeated count in
# every cell; formatted empty cells count in a small run; the blank rest of the sheet does not.
doc, (table,) = new_document("Wiederholt")
row(table, text_cell("x", numbercolumnsrepeated="3"), TableCell(numbercolumnsrepeated="2"), text_cell("y"),
    TableCell(numbercolumnsrepeated="1018"))
row(table, TableCell(valuetype="float", value="7"), TableCell(numbercolumnsrepeated="1023"),
    numberrowsrepeated="2")
row(table, TableCell(numbercolumnsrepeated="1024"), numberrowsrepeated="2")
row(table, TableCell(), TableCell(stylename="ce1", numbercolumnsrepeated="2"), TableCell(numbercolumnsrepeated="1021"))
row(table, TableCell(stylename="ce1", numbercolumnsrepeated="1024"))
row(table, TableCell(stylename="ce1"), numberrowsrepeated="1000")
row(table, TableCell(numbercolumnsrepeated="1024"), numberrowsrepeated="1047569")
save(doc, "odf-repeats",
     "6x6\n"
     "t:x|t:x|t:x|||t:y\n"
     "n:7|||||\n"
     "n:7|||||\n"
     "||||||\n||||||\n||||||\n".replace("||||||", "|||||"))

# Formulas deliver their saved results; errors come as the application's error type or, from
# other writers, as a text result of a formula.
doc, (table,) = new_document("Formeln")
na = text_cell("#N/A", formula="of:=NA()")
na.setAttrNS(CALCEXT, "value-type", "error")
own_error = text_cell("Err:502", formula="of:=SQRT(-1)")
own_error.setAttrNS(CALCEXT, "value-type", "error")
row(table,
    TableCell(valuetype="float", value="4", formula="of:=2+2"),
    text_cell("Summe", formula="of:=\"Summe\""),
    na,
    own_error,
    text_cell("#DIV/0!", formula="of:=1/0"),
    text_cell("#N/A"))
save(doc, "odf-formulas-and-errors", "1x6\nn:4|t:Summe|e:#N/A|e:#VALUE!|e:#DIV/0!|t:#N/A\n")

# A merged area: the covered cells keep their columns.
doc, (table,) = new_document("Verbunden")
row(table, text_cell("breit", numbercolumnsspanned="2", numberrowsspanned="2"), CoveredTableCell(), text_cell("C1"))
row(table, CoveredTableCell(numbercolumnsrepeated="2"), TableCell(valuetype="float", value="3"))
save(doc, "odf-covered-cells", "2x3\nt:breit||t:C1\n||n:3\n")

# Several tables; the second one was shown when the file was saved.
doc, tables = new_document("Erstes", "Zweites", "Drittes")
for i, table in enumerate(tables):
    row(table, text_cell("Blatt %d" % (i + 1)))
view = ConfigItemSet(name="ooo:view-settings")
views = ConfigItemMapIndexed(name="Views")
entry = ConfigItemMapEntry()
item = ConfigItem(name="ActiveTable", type="string")
item.addText("Zweites")
entry.addElement(item)
views.addElement(entry)
view.addElement(views)
doc.settings.addElement(view)
save(doc, "odf-active-second-sheet", "1x1\nt:Blatt 1\n", "Erstes\nZweites (aktiv)\nDrittes\n")


def fail_case(name, data, message):
    path = os.path.join(HERE, "fail", name)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "input.ods"), "wb") as f:
        f.write(data)
    with open(os.path.join(path, "expected-error.txt"), "w", encoding="utf-8") as f:
        f.write(message + "\n")


def bytes_of(doc):
    out = io.BytesIO()
    doc.write(out)
    return out.getvalue()


def with_content(data, change):
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as target:
        for info in source.infolist():
            body = source.read(info.filename)
            if info.filename == "content.xml":
                body = change(body)
            target.writestr(info, body)
    return out.getvalue()


fail_case("zero-bytes", b"", "ist leer")
fail_case("not-a-zip", "Nr;Name\n1;Müller\n".encode("utf-8"), "ist kein gültiges Arbeitsmappenpaket")
text_doc = OpenDocumentText()
text_doc.text.addElement(P(text="Ein Brief"))
fail_case("text-document", bytes_of(text_doc), "ist keine OpenDocument-Tabelle")

doc, (table,) = new_document("Lang")
row(table, text_cell("x" * 32768))
fail_case("cell-too-long", bytes_of(doc),
          "enthält im Tabellenblatt \"Lang\" in Zelle A1 einen Text mit mehr als 32.767 Zeichen")

doc, (table,) = new_document("Kaputt")
row(table, TableCell(valuetype="float", value="zwölf"))
fail_case("bad-number", bytes_of(doc), "ist beschädigt: Sie enthält im Tabellenblatt \"Kaputt\" in Zelle A1 "
                                       "einen ungültigen Zahlenwert \"zwölf\"")

doc, (table,) = new_document("Tief")
row(table, TableCell(numbercolumnsrepeated="1024"), numberrowsrepeated="1048576")
row(table, text_cell("zu tief"))
fail_case("value-below-last-row", bytes_of(doc), "hat im Tabellenblatt \"Tief\" Werte jenseits von 1.048.576 Zeilen")

doc, (table,) = new_document("Viele")
row(table, TableCell(valuetype="float", value="1", numbercolumnsrepeated="16384"), numberrowsrepeated="1048576")
fail_case("repeat-bomb", bytes_of(doc), "ist zu groß: sie enthält mehr als 30 Millionen Zellen mit Werten")

doc, (table,) = new_document("Doctype")
row(table, text_cell("x"))
fail_case("doctype", with_content(bytes_of(doc), lambda body: body.replace(
    b"?>", b"?><!DOCTYPE office:document-content [<!ENTITY a \"aaaaaaaa\">]>", 1)), "DOCTYPE")
