#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): a shared string table far larger than one record, so it
# runs on in many CONTINUE records with texts split across them (8-bit and 16-bit ones, the
# option byte repeated after each split), plus texts of 32,767 characters. Run: python3 make.py
import os
import xlwt

os.chdir(os.path.dirname(os.path.abspath(__file__)))
book = xlwt.Workbook()
sheet = book.add_sheet("Lang")
sheet.write(0, 0, "A" * 32767)
sheet.write(0, 1, "ä" * 20000 + "Ende")
sheet.write(0, 2, ("日本語😀" * 6000)[:32767])
for row in range(1, 1500):
    sheet.write(row, 0, "Zeile %d mit Text" % row)
    sheet.write(row, 1, "Ü%d € 😀" % row)
    sheet.write(row, 2, "x" * (row % 700))
book.save("input.xls")
