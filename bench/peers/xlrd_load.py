#!/usr/bin/python3
# Peer for loading an .xls table: python3-xlrd opens FILE and reads every cell of its first sheet.
# Usage: xlrd_load.py FILE
import sys

import xlrd

sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
cells = [sheet.row_values(r) for r in range(sheet.nrows)]
print(len(cells), "rows")
