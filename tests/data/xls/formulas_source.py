#!/usr/bin/python3
"""Writes source.xls into the current folder: formulas written with xlwt (Debian python3-xlwt,
which stores no results), for gnumeric's ssconvert to compute and save. Used by the make.sh
scripts of the ssconvert-formulas cases."""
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
