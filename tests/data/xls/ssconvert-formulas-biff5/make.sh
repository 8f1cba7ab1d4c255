#!/bin/sh
# Formulas written with xlwt (Debian python3-xlwt, which stores no results), then computed and
# saved as BIFF5 (Excel 5.0/95) by gnumeric's ssconvert, so every kind of
# saved formula result is present: number, text (STRING record), empty text, boolean, error, and
# numbers in date and currency formats. ssconvert declares code page 1200 in BIFF5 and stores
# ASCII texts as single bytes, all others as UTF-16, which xlrd cannot read; so expected.txt is
# written here with the results of the formulas worked out by hand. Run: sh make.sh
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
import xlwt

book = xlwt.Workbook()
sheet = book.add_sheet("Formeln Ü")
date = xlwt.easyxf(num_format_str="DD.MM.YYYY")
euro = xlwt.easyxf(num_format_str='#,##0.00 [$\u20ac-407]')
sheet.write(0, 0, xlwt.Formula('1+2'))
sheet.write(0, 1, xlwt.Formula('"ab"&"cd"'))
sheet.write(0, 2, xlwt.Formula('1>0'))
sheet.write(0, 3, xlwt.Formula('1<0'))
sheet.write(1, 0, xlwt.Formula('1/0'))
sheet.write(1, 1, xlwt.Formula('NA()'))
sheet.write(1, 2, xlwt.Formula('IF(1>0;"";"x")'))
sheet.write(1, 3, xlwt.Formula('"Grüße "&"aus Köln"'))
sheet.write(2, 0, xlwt.Formula('DATE(2024;2;29)'), date)
sheet.write(2, 1, xlwt.Formula('19.99*2'), euro)
sheet.write(2, 2, xlwt.Formula('A1*1.5'))
sheet.write(2, 3, xlwt.Formula('REPT("x";300)'))
book.save("source.xls")
with open("expected.txt", "w", encoding="utf-8", newline="\n") as expected:
    expected.write("3x4\n"
                   "n:3|t:abcd|b:1|b:0\n"
                   "e:#DIV/0!|e:#N/A|t:|t:Grüße aus Köln\n"
                   "d:45351|c:39.98|n:4.5|t:" + "x" * 300 + "\n")
PY
ssconvert --recalc -T Gnumeric_Excel:excel_biff7 source.xls input.xls
rm source.xls
