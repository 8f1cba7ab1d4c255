#!/usr/bin/python3
# A workbook whose zip entry names use "\" between folders ("xl\worksheets\sheet1.xml"), as some
# Windows tools write them. Made with XlsxWriter (Debian python3-xlsxwriter), the entries then
# renamed here. openpyxl cannot find the parts under these names, so expected.txt is written here
# from the same values.
import io
import os
import zipfile

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
rows = [["Nr", "Artikel", "Menge"], [1, "Schrauben", 250], [2, "Muttern und Scheiben", 75]]
buffer = io.BytesIO()
book = xlsxwriter.Workbook(buffer)
sheet = book.add_worksheet("Lager")
for row, values in enumerate(rows):
    sheet.write_row(row, 0, values)
book.close()

with zipfile.ZipFile(buffer) as original, \
        zipfile.ZipFile(os.path.join(here, "input.xlsx"), "w", zipfile.ZIP_DEFLATED) as renamed:
    for info in original.infolist():
        renamed.writestr(info.filename.replace("/", "\\"), original.read(info))
with open(os.path.join(here, "expected.txt"), "w", encoding="utf-8", newline="\n") as expected:
    expected.write("%dx3\n" % len(rows))
    for values in rows:
        expected.write("|".join(("n:%d" if isinstance(v, int) else "t:%s") % v for v in values)
                       + "\n")
