#!/usr/bin/python3
# A formula whose saved result is the empty value (result type 3, no STRING record), as the
# spreadsheet application stores a formula that yields "". Made with xlwt (Debian python3-xlwt)
# and gnumeric's ssconvert, which computes the formulas but stores "" as a text result; this
# script then turns that result into type 3 and drops its STRING record, padding the stream
# behind the last EOF so that it keeps its place in the OLE2 container. Run: python3 make.py
import os
import struct
import subprocess

import xlrd.compdoc
import xlwt

os.chdir(os.path.dirname(os.path.abspath(__file__)))
book = xlwt.Workbook()
sheet = book.add_sheet("Leer")
sheet.write(0, 0, xlwt.Formula('IF(1>0;"";"x")'))
sheet.write(0, 1, xlwt.Formula("1+1"))
sheet.write(1, 0, "danach")
book.save("source.xls")
subprocess.run(["ssconvert", "--recalc", "-T", "Gnumeric_Excel:excel_biff8", "source.xls", "gnumeric.xls"],
               check=True)
os.remove("source.xls")
container = open("gnumeric.xls", "rb").read()
os.remove("gnumeric.xls")
stream = xlrd.compdoc.CompDoc(container, logfile=open(os.devnull, "w")).get_named_stream("Workbook")
at = container.find(stream)
assert at > 0, "the stream is not stored in one piece"

out = b""
pos = 0
drop_string = False
while pos + 4 <= len(stream):
    kind, length = struct.unpack_from("<HH", stream, pos)
    data = bytearray(stream[pos + 4:pos + 4 + length])
    pos += 4 + length
    if kind == 0x0006 and data[0:4] == b"\0\0\0\0":  # FORMULA in A1: text result -> empty
        assert data[6] == 0 and data[12:14] == b"\xff\xff"
        data[6] = 3
        drop_string = True
    elif kind == 0x0207 and drop_string:  # its STRING record
        drop_string = False
        continue
    out += struct.pack("<HH", kind, len(data)) + data
out += b"\0" * (len(stream) - len(out))
open("input.xls", "wb").write(container[:at] + out + container[at + len(stream):])
