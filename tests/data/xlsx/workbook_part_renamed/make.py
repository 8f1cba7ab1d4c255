#!/usr/bin/python3
# An openpyxl workbook whose workbook part is moved from xl/workbook.xml to daten/mappe.xml after
# saving: the package's officeDocument relationship and its content types name the new part, and
# the workbook's own relationships move beside it, their relative targets made absolute ("/xl/...")
# so that they still name the parts in xl/. expected.txt is the sheet's cells as written below.
import io
import os
import re
import zipfile

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Liste"
ws.append(["Nr", "Artikel"])
ws.append([1, "Schraube"])
ws.append([2, "Mutter"])
buffer = io.BytesIO()
wb.save(buffer)

moved = {"xl/workbook.xml": "daten/mappe.xml",
         "xl/_rels/workbook.xml.rels": "daten/_rels/mappe.xml.rels"}
with zipfile.ZipFile(buffer) as source, \
        zipfile.ZipFile(os.path.join(here, "input.xlsx"), "w", zipfile.ZIP_DEFLATED) as target:
    for item in source.infolist():
        data = source.read(item.filename)
        if item.filename in ("_rels/.rels", "[Content_Types].xml"):
            data = data.replace(b"/xl/workbook.xml", b"/daten/mappe.xml")
            data = data.replace(b'"xl/workbook.xml"', b'"daten/mappe.xml"')
        elif item.filename == "xl/_rels/workbook.xml.rels":
            data = re.sub(rb'Target="(?!/)', b'Target="/xl/', data)
        target.writestr(moved.get(item.filename, item.filename), data)
