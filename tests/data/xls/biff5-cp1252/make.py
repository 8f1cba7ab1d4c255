#!/usr/bin/python3
# An Excel 5.0/95 (BIFF5) workbook whose texts are 8-bit Windows-1252, as Excel 95 wrote them in
# Western Europe. No Debian program writes that any more, so the workbook is made with xlwt
# (Debian python3-xlwt), saved as BIFF5 by gnumeric's ssconvert (which declares code page 1200 and
# stores non-ASCII texts as UTF-16), and then this script re-encodes those texts in code page 1252
# and declares 1252. The stream keeps its length (padded behind the last EOF) so that it can be
# replaced inside the OLE2 container in place. Run: python3 make.py
import os
import struct
import subprocess

import xlrd.compdoc
import xlwt

os.chdir(os.path.dirname(os.path.abspath(__file__)))

book = xlwt.Workbook()
sheet = book.add_sheet("Übersicht")
texts = ["Grüße aus Köln", "Straße", "„Zitat“ – 5 €", "Ærø Ñandú", "plain ASCII"]
for row, text in enumerate(texts):
    sheet.write(row, 0, text)
    sheet.write(row, 1, row * 1.25)
sheet.write(0, 2, 1234.5, xlwt.easyxf(num_format_str='#,##0.00 "€"'))
sheet.write(1, 2, 45351, xlwt.easyxf(num_format_str="DD.MM.YYYY"))
book.save("source.xls")
subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", "source.xls", "gnumeric.xls"], check=True)
os.remove("source.xls")

container = open("gnumeric.xls", "rb").read()
os.remove("gnumeric.xls")
stream = xlrd.compdoc.CompDoc(container, logfile=open(os.devnull, "w")).get_named_stream("Book")
at = container.find(stream)
assert at > 0, "the stream is not stored in one piece"


def recode(raw):
    """ssconvert's UTF-16 texts (all non-ASCII ones) as code page 1252."""
    if all(0 < b < 0x80 for b in raw):
        return raw
    return raw.decode("utf-16-le").encode("cp1252")


records = []
pos = 0
while pos + 4 <= len(stream):
    kind, length = struct.unpack_from("<HH", stream, pos)
    data = stream[pos + 4:pos + 4 + length]
    pos += 4 + length
    if kind == 0x0042:  # CODEPAGE
        data = struct.pack("<H", 1252)
    elif kind == 0x0085:  # BOUNDSHEET: offset, flags, 8-bit count, text
        name = recode(data[7:7 + data[6]])
        data = data[:6] + bytes([len(name)]) + name
    elif kind == 0x0204:  # LABEL: row, column, XF, 16-bit count, text
        text = recode(data[8:8 + struct.unpack_from("<H", data, 6)[0]])
        data = data[:6] + struct.pack("<H", len(text)) + text
    elif kind == 0x041E:  # FORMAT: id, 8-bit count, text
        code = recode(data[3:3 + data[2]])
        data = data[:2] + bytes([len(code)]) + code
    records.append([kind, data])
    if kind == 0x000A and sum(1 for r in records if r[0] == 0x000A) == 2:
        break

# Sheet substreams move forward by what the globals lost; BOUNDSHEET holds their offsets.
offsets = []
pos = 0
for kind, data in records:
    if kind == 0x0809:
        offsets.append(pos)
    pos += 4 + len(data)
sheet_starts = iter(offsets[1:])
out = b""
for kind, data in records:
    if kind == 0x0085:
        data = struct.pack("<I", next(sheet_starts)) + data[4:]
    out += struct.pack("<HH", kind, len(data)) + data
assert len(out) <= len(stream)
out += b"\0" * (len(stream) - len(out))
open("input.xls", "wb").write(container[:at] + out + container[at + len(stream):])
