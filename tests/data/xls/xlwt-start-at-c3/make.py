#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): data from C3 on, with an empty row and an empty column
# inside the used area. Run: python3 make.py
import xlwt

book = xlwt.Workbook()
sheet = book.add_sheet("Tabelle1")
sheet.write(2, 2, "Nr")
sheet.write(2, 4, "Name")
sheet.write(3, 2, 1)
sheet.write(3, 4, "Meier")
sheet.write(5, 2, 3)
sheet.write(5, 4, "Schulz")
book.save("input.xls")
