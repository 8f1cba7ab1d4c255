#!/usr/bin/python3
"""The differential check: every workbook in the folder given first loads through the program's
load path (the load-table-json driver given second, which starts pairsheet-server) and through an
independent reader (tests/support/independent_readers.py: xlrd, openpyxl, odfpy). The reader's
values are turned into text by the program's display rules for the German locale, and both tables
must agree cell by cell; a workbook with an error value must be refused with the conversion
message, as the program turns no error value into text. The folder's README lists where the
program and the readers differ by design. Run: python3 differential_check.py FOLDER DRIVER"""
import datetime
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from independent_readers import READERS, SERIAL_START, Error, Money, Serial, read_workbook  # noqa: E402

ERROR_REFUSAL = "Variante des Typs (Error) konnte nicht in Typ (String) konvertiert werden"

# Cells where the program and the reader differ by design (see the folder's README): file and
# cell -> (the program's text, the reader's text). A listed cell that agrees now is reported too.
KNOWN_DIFFERENCES = {
    # odfpy writes the first of two leading spaces literally; the format drops white space at the
    # start of a paragraph, which odfpy's extractText keeps.
    ("values.odfpy.ods", "C2"): (" zwei Leerzeichen  ", "  zwei Leerzeichen  "),
}
# Serial 60 of the 1900 date system: the program shows the 29 February 1900 that the system counts,
# as the spreadsheet application does; xlrd and openpyxl cannot name that day and read 28 February.
KNOWN_DIFFERENCES.update({(name, "B22"): ("29.02.1900", "28.02.1900") for name in [
    "values.gnumeric.xls", "values.gnumeric.xlsx", "values.libreoffice.xls", "values.libreoffice.xlsx",
    "values.openpyxl.xlsx", "values.xlsxwriter.xlsx", "values.xlwt.xls"]})


# Files that neither the program nor the reader can load: file -> part of the program's message.
REFUSED_BY_BOTH = {
    # gnumeric saves 29 February 1900, which the 1900 date system counts, as an empty date.
    "values.gnumeric.ods": 'in Zelle B22 ein ungültiges Datum ""',
}


def round_half_away(value):
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)


def number_text(value):
    """Fifteen significant digits without trailing zeros and thousands separator, plain from
    0,0001 up to below 10^15, else like "1,5E-7" and "1E15"."""
    if value == 0:
        return "0"
    sign = "-" if value < 0 else ""
    mantissa, exponent = ("%.14e" % abs(value)).split("e")
    digits = mantissa.replace(".", "").rstrip("0")
    point = int(exponent) + 1
    if 1 <= point <= 15:
        if len(digits) <= point:
            return sign + digits + "0" * (point - len(digits))
        return sign + digits[:point] + "," + digits[point:]
    if -3 <= point <= 0:
        return sign + "0," + "0" * -point + digits
    return sign + digits[0] + ("," + digits[1:] if len(digits) > 1 else "") + "E" + str(int(exponent))


def date_text(days):
    """The date, with the time of day when there is one, or the time alone below one day."""
    whole = math.trunc(days)
    seconds = round_half_away(abs(days - whole) * 86400)
    if seconds == 86400:
        seconds = 0
        whole += -1 if days < 0 else 1
    time = "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    if whole == 0:
        return time
    date = (SERIAL_START + datetime.timedelta(days=whole)).strftime("%d.%m.%Y")
    return date + (" " + time if seconds else "")


def money_text(amount):
    """The text of a currency value: the amount to the four decimals the type holds, trailing
    zeros dropped, no thousands separator and no symbol; beyond the type's range, the number."""
    if abs(amount) >= 922337203685477.5807:
        return number_text(amount)
    scaled = round_half_away(amount * 10000)
    whole, fraction = divmod(abs(scaled), 10000)
    decimals = ("%04d" % fraction).rstrip("0")
    return ("-" if scaled < 0 else "") + str(whole) + ("," + decimals if decimals else "")


def display_text(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "Wahr" if value else "Falsch"
    if isinstance(value, Money):
        return money_text(value.amount)
    if isinstance(value, Serial):
        return date_text(value.days)
    if isinstance(value, (int, float)):
        return number_text(float(value))
    return value


def cell_name(row, column):
    letters = ""
    while column:
        column, rest = divmod(column - 1, 26)
        letters = chr(65 + rest) + letters
    return "%s%d" % (letters, row)


def check(path, driver):
    """The differences between the program's table and the reader's, as lines of text."""
    loaded = subprocess.run([driver, path], capture_output=True)
    refusal = REFUSED_BY_BOTH.get(os.path.basename(path))
    if refusal is not None:
        try:
            read_workbook(path)
            return ["%s: the reader reads it now" % path]
        except ValueError:
            if loaded.returncode == 1 and refusal in loaded.stderr.decode("utf-8"):
                return []
            return ["%s: not refused as listed: %s" % (path, loaded.stderr.decode("utf-8", "replace"))]
    rows = read_workbook(path).rows
    errors = [value.name for row in rows for value in row if isinstance(value, Error)]
    if errors:
        if loaded.returncode == 1 and ERROR_REFUSAL in loaded.stderr.decode("utf-8"):
            return []
        return ["%s: not refused although it holds %s" % (path, ", ".join(errors))]
    if loaded.returncode != 0:
        return ["%s: refused: %s" % (path, loaded.stderr.decode("utf-8", "replace"))]
    table = json.loads(loaded.stdout.decode("utf-8"))
    width = len(rows[0]) if rows else 0
    expected = [["Spalte %d" % (c + 1) for c in range(width)]]
    expected += [[display_text(value) for value in row] for row in rows]
    differences = []
    if len(table) != len(expected) or len(table[0]) != width:
        differences.append("%s: %dx%d loaded, %dx%d read" % (
            path, len(table), len(table[0]), len(expected), width))
    if table[0] != expected[0]:
        differences.append("%s: header row %r" % (path, table[0]))
    name = os.path.basename(path)
    for r, (ours, theirs) in enumerate(zip(table[1:], expected[1:]), 1):
        for c, pair in enumerate(zip(ours, theirs), 1):
            known = KNOWN_DIFFERENCES.get((name, cell_name(r, c)))
            if known is not None and pair != known:
                differences.append("%s %s: listed as %r against %r, now loaded %r, read %r" % (
                    path, cell_name(r, c), known[0], known[1], pair[0], pair[1]))
            elif known is None and pair[0] != pair[1]:
                differences.append("%s %s: loaded %r, read %r" % (path, cell_name(r, c), *pair))
    return differences


def main(folder, driver):
    files = sorted(f for f in os.listdir(folder) if os.path.splitext(f)[1] in READERS)
    differences = [line for f in files for line in check(os.path.join(folder, f), driver)]
    for line in differences:
        print(line)
    print("%d workbooks, %d differences" % (len(files), len(differences)))
    return 1 if differences or not files else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
