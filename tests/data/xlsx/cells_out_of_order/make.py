#!/usr/bin/python3
# Written by hand: rows and cells out of order, a row split over two row elements, and a place
# written twice (the later value counts). openpyxl cannot read the file (it has no content types
# part), so expected.txt is written here from the same values.
import os
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

parts = {
    "_rels/.rels":
        f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>',
    "xl/_rels/workbook.xml.rels":
        f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>',
    "xl/workbook.xml":
        f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
        '<sheet name="Durcheinander" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/worksheets/sheet1.xml":
        f'<worksheet xmlns="{MAIN}"><sheetData>'
        '<row r="3"><c r="C3"><v>33</v></c><c r="A3"><v>31</v></c></row>'
        '<row r="1"><c r="B1"><v>12</v></c><c r="B1"><v>120</v></c></row>'
        '<row r="3"><c r="B3"><v>32</v></c><c r="C3"><v>330</v></c></row>'
        '<row r="2"><c r="D2" t="inlineStr"><is><t>zuletzt</t></is></c></row>'
        '</sheetData></worksheet>',
}
with zipfile.ZipFile(os.path.join(here, "input.xlsx"), "w", zipfile.ZIP_DEFLATED) as archive:
    for name, text in parts.items():
        archive.writestr(name, text.encode("utf-8"))
with open(os.path.join(here, "expected.txt"), "w", encoding="utf-8", newline="\n") as expected:
    expected.write("3x4\n|n:120||\n|||t:zuletzt\nn:31|n:32|n:330|\n")
