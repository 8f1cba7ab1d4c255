#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): two sheets, saved with the second one active. The first
# sheet is still the one delivered first. Run: python3 make.py
import xlwt

book = xlwt.Workbook()
first = book.add_sheet("Erstes")
second = book.add_sheet("Zweites")
first.write(0, 0, "erstes Blatt")
first.write(1, 1, 2)
second.write(0, 0, "zweites Blatt")
second.set_selected(True)
first.set_selected(False)
book.set_active_sheet(1)
book.save("input.xls")
