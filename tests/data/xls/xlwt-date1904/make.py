#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): a workbook in the 1904 date system. The reader moves
# the serials to the 1900 system, so 2024-01-15 reads as 45306. Run: python3 make.py
import datetime
import xlwt

book = xlwt.Workbook()
book.dates_1904 = True
sheet = book.add_sheet("Daten")
date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
# xlwt does not convert dates for the 1904 system itself, so the serials are written as numbers.
sheet.write(0, 0, (datetime.date(2024, 1, 15) - datetime.date(1904, 1, 1)).days, date)
sheet.write(0, 1, (datetime.date(1904, 1, 1) - datetime.date(1904, 1, 1)).days, date)
sheet.write(1, 0, 1.5)
book.save("input.xls")
