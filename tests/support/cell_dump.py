"""The sheet dump that the golden files hold (see workbook/SheetDump.h), written from the typed
values of independent_readers.py: first line "<lastRow>x<lastColumn>", then one line per row
with the cells joined by "|": "" for no value, "n:" number, "d:" date serial, "c:" currency
amount (numbers with up to 15 significant digits), "t:" text (with "\\", "|" and line breaks
escaped), "b:1" or "b:0", "e:#N/A" and the like."""
from independent_readers import Error, Money, Serial


def number_text(value):
    return "%.15g" % value


def cell_text(value):
    if value is None:
        return ""
    if isinstance(value, str):
        return "t:" + value.replace("\\", "\\\\").replace("|", "\\|").replace("\n", "\\n")
    if isinstance(value, bool):
        return "b:%d" % value
    if isinstance(value, Error):
        return "e:" + value.name
    if isinstance(value, Money):
        return "c:" + number_text(value.amount)
    if isinstance(value, Serial):
        return "d:" + number_text(value.days)
    return "n:" + number_text(value)


def dump(rows):
    """rows: the sheet from A1 to its last used cell, rows of equal length of typed values."""
    lines = ["%dx%d" % (len(rows), len(rows[0]) if rows else 0)]
    lines += ["|".join(cell_text(value) for value in row) for row in rows]
    return "\n".join(lines) + "\n"
