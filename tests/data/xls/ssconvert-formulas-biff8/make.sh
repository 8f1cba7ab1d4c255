#!/bin/sh
# Formulas written with xlwt (Debian python3-xlwt, which stores no results) by
# ../formulas_source.py, then computed and saved as BIFF8 by gnumeric's ssconvert, so every kind of
# saved formula result is present: number, text (STRING record), empty text, boolean, error, and
# numbers in date and currency formats. Run: sh make.sh
set -e
cd "$(dirname "$0")"
/usr/bin/python3 ../formulas_source.py
ssconvert --recalc -T Gnumeric_Excel:excel_biff8 source.xls input.xls
rm source.xls
