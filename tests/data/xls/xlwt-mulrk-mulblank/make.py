#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): rows of numbers that xlwt packs into MULRK records (every
# kind of RK number: integer, integer/100, float, float/100), a date among them, and runs of
# formatting-only cells in MULBLANK records that widen the used range. Run: python3 make.py
import os
import xlwt

os.chdir(os.path.dirname(os.path.abspath(__file__)))
book = xlwt.Workbook()
sheet = book.add_sheet("Zahlen")
date = xlwt.easyxf(num_format_str="DD.MM.YYYY")
values = [1, -7, 2.5, 0.01, 1234567.89, -0.5, 536870911, 3.14159]
for column, value in enumerate(values):
    sheet.write(0, column, value)
sheet.write(1, 0, 10)
sheet.write(1, 1, 45351, date)
sheet.write(1, 2, 20)
yellow = xlwt.easyxf("pattern: pattern solid, fore_colour yellow")
for column in range(2, 6):
    sheet.write(3, column, None, yellow)
for column in range(0, 11):
    sheet.write(5, column, None, yellow)
book.save("input.xls")
