#!/usr/bin/python3
# Texts that look like the file format's _xHHHH_ escapes but with a capital X, as a user may type
# them: Excel escapes only "_x", so these are text as typed. Made with XlsxWriter (Debian
# python3-xlsxwriter), as shared strings and as a formula's text result.
import os

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
book = xlsxwriter.Workbook(os.path.join(here, "input.xlsx"))
sheet = book.add_worksheet("Maske")
sheet.write_string("A1", "_X0000_")
sheet.write_string("B1", "Preis_X20AC_")
sheet.write_string("A2", "_X0041__X0042_")
sheet.write_formula("B2", '="_X0043_"', None, "_X0043_")
book.close()
