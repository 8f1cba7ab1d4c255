#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): a sheet whose last used cell is D25. Run: python3 make.py
import xlwt

book = xlwt.Workbook()
sheet = book.add_sheet("Liste")
for row in range(25):
    sheet.write(row, 0, row + 1)
    sheet.write(row, 1, "Artikel %d" % (row + 1))
sheet.write(24, 3, "Ende")
book.save("input.xls")
