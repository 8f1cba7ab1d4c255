#!/usr/bin/python3
# Number formats that make a number a date or a currency amount, in a workbook that counts
# dates from 1904.
import os

import xlsxwriter

here = os.path.dirname(os.path.abspath(__file__))
wb = xlsxwriter.Workbook(os.path.join(here, "input.xlsx"), {"date_1904": True})
ws = wb.add_worksheet("Formate")
formats = [
    ("dd.mm.yyyy", 43000),            # date: 43000 days after 1904-01-01 is 2021-09-23
    ("hh:mm", 0.75),                  # time of day
    ("[h]:mm:ss", 1.5),               # elapsed time
    (14, 1),                          # built-in short date: 1904-01-02
    ('#,##0.00 [$€-407]', 1234.56),   # currency tag
    ('$#,##0.00', -5),                # dollar sign
    ('0.00 "€"', 7.25),               # quoted euro
    ('0.00%', 0.125),                 # percent: a plain number
    ('0.00 "days"', 3),               # letters in quotes are text, not a date
    ('[Red]0.00', 2.5),               # colour in brackets, not a date
    ('[$-407]General', 9),            # locale tag without symbol
    ('0.00E+00', 12345),              # scientific
]
for row, (fmt, value) in enumerate(formats):
    ws.write_number(row, 0, value, wb.add_format({"num_format": fmt}))
ws.write_number(0, 1, 42)
wb.close()
