"""The small workbook that the damaged cases beside it start from, written with xlwt (Debian
python3-xlwt): one sheet "Blatt" with the text "Text" in A1 and the number 5 in A2. Used by the
make.py scripts of those cases."""
import io

import xlwt


def small_workbook():
    """The workbook's bytes, for a make.py to damage."""
    book = xlwt.Workbook()
    sheet = book.add_sheet("Blatt")
    sheet.write(0, 0, "Text")
    sheet.write(1, 0, 5)
    buffer = io.BytesIO()
    book.save(buffer)
    return bytearray(buffer.getvalue())
