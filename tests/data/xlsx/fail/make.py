#!/usr/bin/python3
# Writes every refused input below this folder: <case>/input.xlsx. The messages each case must
# produce are in <case>/expected-error.txt (kept by hand). The loop test reads these with limits
# of 64 MiB per part and in total.
import io
import os
import struct
import warnings
import zipfile

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def minimal(sheet_xml, workbook_xml=None):
    """The smallest package around one worksheet part."""
    workbook_xml = workbook_xml or (
        f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
        '<sheet name="Tabelle1" sheetId="1" r:id="rId1"/></sheets></workbook>')
    return {
        "_rels/.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                       f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": workbook_xml,
        "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                                      f'Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                                      '</Relationships>',
        "xl/worksheets/sheet1.xml": sheet_xml,
    }


def save(case, data):
    os.makedirs(os.path.join(here, case), exist_ok=True)
    with open(os.path.join(here, case, "input.xlsx"), "wb") as out:
        out.write(data)


def zipped(parts):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, text in parts.items():
            archive.writestr(name, text.encode("utf-8") if isinstance(text, str) else text)
    return buffer.getvalue()


def sheet(rows_xml):
    return f'<worksheet xmlns="{MAIN}"><sheetData>{rows_xml}</sheetData></worksheet>'


save("not_a_zip", "Nr;Name\n1;Müller\n".encode("utf-8"))

save("zip_without_workbook", zipped({"liesmich.txt": "keine Arbeitsmappe"}))

laughs = ('<?xml version="1.0"?>\n<!DOCTYPE workbook [<!ENTITY a "aaaaaaaaaa">'
          + "".join(f'<!ENTITY {chr(98 + i)} "' + f"&{chr(97 + i)};" * 10 + '">' for i in range(9))
          + f']>\n<workbook xmlns="{MAIN}"><sheets><sheet name="&j;"/></sheets></workbook>')
save("doctype_entity_bomb", zipped(minimal(sheet(""), laughs)))

padding = " " * (100 * 1024 * 1024)
save("zip_bomb", zipped(minimal(f'<worksheet xmlns="{MAIN}">{padding}<sheetData/></worksheet>')))

buffer = io.BytesIO()
wb = xlsxwriter.Workbook(buffer)
wb.add_worksheet().write_string("A1", "abgeschnitten")
wb.close()
save("truncated", buffer.getvalue()[: len(buffer.getvalue()) // 2])

save("row_beyond_limit", zipped(minimal(sheet(
    '<row r="1048577"><c r="A1048577"><v>1</v></c></row>'))))

save("column_beyond_limit", zipped(minimal(sheet('<row r="1"><c r="XFE1"><v>1</v></c></row>'))))

save("text_too_long", zipped(minimal(sheet(
    '<row r="3"><c r="B3" t="inlineStr"><is><t>' + "ä" * 32768 + "</t></is></c></row>"))))

save("missing_shared_string", zipped(minimal(sheet('<row r="2"><c r="C2" t="s"><v>0</v></c></row>'))))

save("malformed_sheet_xml", zipped(minimal(f'<worksheet xmlns="{MAIN}"><sheetData><row>'
                                           '</sheetData></worksheet>')))


# A stored (uncompressed) part whose 1000 was changed to 9000 after the archive was written: its
# CRC-32 no longer matches.
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
    for name, text in minimal(sheet('<row r="1"><c r="A1"><v>1000</v></c></row>')).items():
        archive.writestr(name, text)
flipped = bytearray(buffer.getvalue())
at = flipped.find(b"<v>1000</v>")
flipped[at + 3:at + 4] = b"9"
save("crc_mismatch", bytes(flipped))

# The sheet part's uncompressed size is changed in its local header and in the central directory:
# the two agree with each other but not with the data.
data = bytearray(zipped(minimal(sheet('<row r="1"><c r="A1"><v>1000</v></c></row>'))))
for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
    name = b"xl/worksheets/sheet1.xml"
    at = data.find(signature)
    while data[at + (30 if signature == b"PK\x03\x04" else 46):].find(name) != 0:
        at = data.find(signature, at + 4)
    struct.pack_into("<I", data, at + offset, struct.unpack_from("<I", data, at + offset)[0] + 7)
save("size_mismatch", bytes(data))

# Two entries named xl/worksheets/sheet1.xml, holding different values.
buffer = io.BytesIO()
with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in minimal(sheet('<row r="1"><c r="A1"><v>1000</v></c></row>')).items():
            archive.writestr(name, text)
        archive.writestr("xl/worksheets/sheet1.xml",
                         sheet('<row r="1"><c r="A1"><v>9000</v></c></row>'))
save("duplicate_part_names", buffer.getvalue())

# Two entries whose names differ only in case: part names are case-insensitive.
parts = minimal(sheet('<row r="1"><c r="A1"><v>1000</v></c></row>'))
parts["XL/Worksheets/Sheet1.xml"] = sheet('<row r="1"><c r="A1"><v>9000</v></c></row>')
save("part_names_differing_in_case", zipped(parts))

# One start tag with an attribute of 33 MiB.
save("huge_token", zipped(minimal(f'<worksheet xmlns="{MAIN}"><sheetData><row r="1" spans="'
                                  + "1" * (33 << 20) + '"/></sheetData></worksheet>')))

# A sheet relationship that points at the workbook part itself.
parts = minimal(sheet('<row r="1"><c r="A1"><v>1000</v></c></row>'))
parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
    "worksheets/sheet1.xml", "workbook.xml")
save("sheet_relationship_to_workbook", zipped(parts))

# A sheet relationship that points at the shared strings part.
parts = minimal(sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'))
parts["xl/sharedStrings.xml"] = f'<sst xmlns="{MAIN}" count="1" uniqueCount="1"><si><t>Text</t></si></sst>'
parts["xl/_rels/workbook.xml.rels"] = (
    f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/worksheet" '
    f'Target="sharedStrings.xml"/><Relationship Id="rId2" Type="{REL}/sharedStrings" '
    'Target="sharedStrings.xml"/></Relationships>')
save("sheet_relationship_to_shared_strings", zipped(parts))

# Two entries whose names are the same part once "\" is read as "/", as some Windows tools write
# them: holding different values, neither may win.
parts = minimal(sheet('<row r="1"><c r="A1"><v>1000</v></c></row>'))
parts["xl\\worksheets\\sheet1.xml"] = sheet('<row r="1"><c r="A1"><v>9000</v></c></row>')
save("backslash_names_colliding", zipped(parts))
