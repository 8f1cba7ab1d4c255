#!/usr/bin/python3
# Prints a workbook as xlrd (Debian python3-xlrd) reads it, for the export tests: the BIFF version
# and code page, then per sheet its name and size, then one line per row with the cells joined by
# "|": "" for an empty cell, "t:<text>" for a text (with "\\", "|" and line breaks escaped as the
# sheet dump does), "<type>:<value>" for anything else.
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1])
out = ["biff %d codepage %s sheets %d" % (book.biff_version, book.codepage, book.nsheets)]
for sheet in book.sheets():
    out.append("%s %dx%d" % (sheet.name, sheet.nrows, sheet.ncols))
    for row in range(sheet.nrows):
        cells = []
        for column in range(sheet.ncols):
            cell = sheet.cell(row, column)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                cells.append("")
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                text = cell.value.replace("\\", "\\\\").replace("|", "\\|").replace("\n", "\\n")
                cells.append("t:" + text)
            else:
                cells.append("%d:%r" % (cell.ctype, cell.value))
        out.append("|".join(cells))
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
