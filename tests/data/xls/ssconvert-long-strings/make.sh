#!/bin/sh
# Long and many texts written with xlwt (Debian python3-xlwt), saved again by gnumeric's ssconvert
# as BIFF8: a shared string table that another writer splits into CONTINUE records its own way.
# Only characters of the Basic Multilingual Plane, because ssconvert stores others wrongly.
# Run: sh make.sh
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
import xlwt

book = xlwt.Workbook()
sheet = book.add_sheet("Lang")
sheet.write(0, 0, "A" * 32767)
sheet.write(0, 1, "ä" * 20000 + "Ende")
sheet.write(0, 2, ("日本語€" * 9000)[:32767])
for row in range(1, 1500):
    sheet.write(row, 0, "Zeile %d mit Text" % row)
    sheet.write(row, 1, "Ü%d € 漢字" % row)
    sheet.write(row, 2, "x" * (row % 700))
book.save("source.xls")
PY
ssconvert -T Gnumeric_Excel:excel_biff8 source.xls input.xls
rm source.xls
