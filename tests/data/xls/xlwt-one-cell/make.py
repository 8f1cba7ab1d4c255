#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): a sheet with the single cell A1. Run: python3 make.py
import xlwt

book = xlwt.Workbook()
book.add_sheet("Eins").write(0, 0, "allein")
book.save("input.xls")
