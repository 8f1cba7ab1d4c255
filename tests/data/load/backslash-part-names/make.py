#!/usr/bin/python3
# The workbook of ../../xlsx/backslash_part_names (zip entry names written with "\", made by the
# make.py there), loaded as a whole through the server: the format check must find its parts too.
# expected.txt is written by hand from that workbook's values. Run: /usr/bin/python3 make.py
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
shutil.copyfile(os.path.join(HERE, "..", "..", "xlsx", "backslash_part_names", "input.xlsx"),
                os.path.join(HERE, "input.xlsx"))
