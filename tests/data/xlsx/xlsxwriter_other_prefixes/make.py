#!/usr/bin/python3
# An XlsxWriter workbook whose parts bind the spreadsheetml namespace to prefixes of their own
# after saving: the worksheet to "x:", the shared strings to "s:", the styles to "st:", while the
# workbook part keeps it as its default namespace. The worksheet and the shared strings also hold
# elements of a foreign namespace with the same local names (rows and cells after the sheet's
# rows, a string before the first one), which a reader must pass over. expected.txt is made by
# ../expected_from_openpyxl.py.
import datetime
import io
import os
import re
import zipfile

import xlsxwriter

MAIN = b"http://schemas.openxmlformats.org/spreadsheetml/2006/main"
FOREIGN_ROWS = (b'<f:row xmlns:f="urn:example:fremd" r="9"><f:c r="A9" t="inlineStr"><f:is>'
                b'<f:t>fremd</f:t></f:is></f:c></f:row>'
                b'<row xmlns="urn:example:fremd" r="10"><c r="A10"><v>7</v></c></row>')
FOREIGN_STRING = b'<f:si xmlns:f="urn:example:fremd"><f:t>fremd</f:t></f:si>'

here = os.path.dirname(os.path.abspath(__file__))
buffer = io.BytesIO()
book = xlsxwriter.Workbook(buffer, {"in_memory": True})
sheet = book.add_worksheet("Lager")
date = book.add_format({"num_format": "dd.mm.yyyy"})
sheet.write_row(0, 0, ["Nr", "Artikel", "Preis", "Datum", "Vorrat"])
for row, (number, name, price, day, stocked) in enumerate(
        [(1, "Schraube", 0.25, datetime.date(2026, 12, 15), True),
         (2, "Mutter & Söhne", 1234.5, datetime.date(2024, 2, 29), False)], start=1):
    sheet.write_number(row, 0, number)
    sheet.write_string(row, 1, name)
    sheet.write_number(row, 2, price)
    sheet.write_datetime(row, 3, day, date)
    sheet.write_boolean(row, 4, stocked)
book.close()


def prefixed(data, prefix):
    """Every element of the part (all in spreadsheetml) with the prefix, declared in its place."""
    data = re.sub(rb"<(/?)(?=[A-Za-z])", rb"<\1" + prefix + b":", data)
    return data.replace(b'xmlns="' + MAIN + b'"', b"xmlns:" + prefix + b'="' + MAIN + b'"')


with zipfile.ZipFile(buffer) as source, \
        zipfile.ZipFile(os.path.join(here, "input.xlsx"), "w", zipfile.ZIP_DEFLATED) as target:
    for item in source.infolist():
        data = source.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            data = prefixed(data, b"x").replace(b"</x:sheetData>", FOREIGN_ROWS + b"</x:sheetData>")
        elif item.filename == "xl/sharedStrings.xml":
            data = re.sub(rb"(<s:sst[^>]*>)", rb"\1" + FOREIGN_STRING, prefixed(data, b"s"))
        elif item.filename == "xl/styles.xml":
            data = prefixed(data, b"st")
        target.writestr(item, data)
