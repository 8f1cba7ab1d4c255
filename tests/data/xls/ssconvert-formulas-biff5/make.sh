#!/bin/sh
# Formulas written with xlwt (Debian python3-xlwt, which stores no results) by
# ../formulas_source.py, then computed and saved as BIFF5 (Excel 5.0/95) by gnumeric's ssconvert, so
# every kind of saved formula result is present: number, text (STRING record), empty text, boolean,
# error, and numbers in date and currency formats. ssconvert declares code page 1200 in BIFF5 and
# stores ASCII texts as single bytes, all others as UTF-16, which xlrd cannot read; so expected.txt
# is written here with the results of the formulas worked out by hand. Run: sh make.sh
set -e
cd "$(dirname "$0")"
/usr/bin/python3 ../formulas_source.py
/usr/bin/python3 - <<'PY'
with open("expected.txt", "w", encoding="utf-8", newline="\n") as expected:
    expected.write("3x4\n"
                   "n:3|t:abcd|b:1|b:0\n"
                   "e:#DIV/0!|e:#N/A|t:|t:Grüße aus Köln\n"
                   "d:45351|c:39.98|n:4.5|t:" + "x" * 300 + "\n")
PY
ssconvert --recalc -T Gnumeric_Excel:excel_biff7 source.xls input.xls
rm source.xls
