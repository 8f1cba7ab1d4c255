#!/usr/bin/python3
# 3,000 sheets that all point at one worksheet part of 2,000 rows: a file of some 32 KB that
# holds six million cells if every sheet is read. Written by this script from the parts of a
# minimal package. expected.txt is the part's cells as written below.
import os
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
SHEETS, ROWS = 3000, 2000

rows = "".join(f'<row r="{r}"><c r="A{r}"><v>{r}</v></c></row>' for r in range(1, ROWS + 1))
parts = {
    "_rels/.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                   f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
                       + "".join(f'<sheet name="S{i}" sheetId="{i}" r:id="rId1"/>'
                                 for i in range(1, SHEETS + 1))
                       + "</sheets></workbook>",
    "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                                  f'Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                                  "</Relationships>",
    "xl/worksheets/sheet1.xml": f'<worksheet xmlns="{MAIN}"><sheetData>{rows}</sheetData></worksheet>',
}
with zipfile.ZipFile(os.path.join(here, "input.xlsx"), "w", zipfile.ZIP_DEFLATED) as archive:
    for name, text in parts.items():
        archive.writestr(name, text)
with open(os.path.join(here, "expected.txt"), "w") as out:
    out.write(f"{ROWS}x1\n" + "".join(f"n:{r}\n" for r in range(1, ROWS + 1)))
