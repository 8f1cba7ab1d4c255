#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): numbers, dates in date styles, a currency style,
# booleans, error values, texts and a formatting-only cell. Run: python3 make.py
import datetime
import xlwt

book = xlwt.Workbook()
sheet = book.add_sheet("Werte")
date = xlwt.easyxf(num_format_str="DD.MM.YYYY")
datetime_style = xlwt.easyxf(num_format_str="YYYY-MM-DD hh:mm:ss")
time_style = xlwt.easyxf(num_format_str="hh:mm")
euro = xlwt.easyxf(num_format_str='#,##0.00 [$\u20ac-407]')
dollar = xlwt.easyxf(num_format_str='"$"#,##0.00')
sheet.write(0, 0, 42)
sheet.write(0, 1, 1.5)
sheet.write(0, 2, -3)
sheet.write(0, 3, 0.00001)
sheet.write(0, 4, 1e15)
sheet.write(0, 5, 123456789.125)
sheet.write(1, 0, datetime.date(2024, 2, 29), date)
sheet.write(1, 1, datetime.datetime(2023, 12, 31, 13, 45, 30), datetime_style)
sheet.write(1, 2, datetime.time(6, 30), time_style)
sheet.write(1, 3, 1234.5, euro)
sheet.write(1, 4, -0.25, dollar)
sheet.write(2, 0, True)
sheet.write(2, 1, False)
sheet.row(2).set_cell_error(2, 0x07)  # #DIV/0!
sheet.row(2).set_cell_error(3, 0x2A)  # #N/A
sheet.row(2).set_cell_error(4, 0x0F)  # #VALUE! (xlwt maps the name to the wrong code)
sheet.write(3, 0, "Text mit | Strich")
sheet.write(3, 1, "Zeile1\nZeile2")
sheet.write(3, 2, "")
sheet.write(4, 6, None, xlwt.easyxf("pattern: pattern solid, fore_colour yellow"))
book.save("input.xls")
