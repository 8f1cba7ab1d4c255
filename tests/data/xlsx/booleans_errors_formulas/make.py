#!/usr/bin/python3
# Booleans, and formulas whose cached results are numbers, texts, booleans and error values.
import os

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
wb = xlsxwriter.Workbook(os.path.join(here, "input.xlsx"))
ws = wb.add_worksheet("Formeln")
ws.write_boolean("A1", True)
ws.write_boolean("B1", False)
ws.write_formula("A2", "=1+1", None, 2)
ws.write_formula("B2", '="a"&"b"', None, "ab")
ws.write_formula("C2", "=1<2", None, True)
ws.write_formula("A3", "=1/0", None, "#DIV/0!")
ws.write_formula("B3", "=NA()", None, "#N/A")
ws.write_formula("C3", "=XYZ()", None, "#NAME?")
ws.write_formula("D3", "=A1+\"x\"", None, "#VALUE!")
ws.write_formula("E3", "=#REF!", None, "#REF!")
ws.write_formula("F3", "=SQRT(-1)", None, "#NUM!")
ws.write_formula("G3", "=A1 B1", None, "#NULL!")
wb.close()
