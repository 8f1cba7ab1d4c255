#!/usr/bin/python3
"""Writes expected.txt (and expected-sheets.txt where a case has one, "*" before the active sheet)
of the .xlsx golden cases from what openpyxl (Debian python3-openpyxl), a reader independent of
ours, makes of input.xlsx, by tests/support/independent_readers.py. With --check it writes
nothing and lists the files that differ (exit status 1).
Run: python3 expected_from_openpyxl.py [--check]"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import cell_dump  # noqa: E402
import golden_cases  # noqa: E402
import independent_readers  # noqa: E402

# Cases that openpyxl cannot read; their make scripts write expected.txt from their own values.
BY_HAND = {
    "backslash_part_names": "openpyxl looks its parts up by names with \"/\", which this file "
                            "writes with \"\\\"",
    "cells_out_of_order": "openpyxl requires the content types part that this file leaves out",
    "many_sheets_one_part": "openpyxl requires the content types part that this file leaves out",
}

# Texts where openpyxl keeps the file format's _xHHHH_ escapes, which the spreadsheet application
# decodes: case -> {(row, column) from 1: (openpyxl's text, the decoded text)}.
ESCAPED_TEXTS = {
    "cells_without_reference": {(5, 1): ("Tab_x0009_und_x000D_", "Tab\tund\r")},
    "shared_rich_strings": {(4, 1): ("Steuer_x0001_zeichen", "Steuer\x01zeichen")},
}


def expected_files(case, input_file):
    book = independent_readers.read_xlsx(input_file)
    for (row, column), (escaped, decoded) in ESCAPED_TEXTS.get(case, {}).items():
        assert book.rows[row - 1][column - 1] == escaped, "openpyxl reads %s differently now" % case
        book.rows[row - 1][column - 1] = decoded
    names = "".join(("*" if i == book.active else "") + name + "\n" for i, name in enumerate(book.sheets))
    return cell_dump.dump(book.rows), names


if __name__ == "__main__":
    sys.exit(golden_cases.write_or_check(HERE, "input.xlsx", expected_files, BY_HAND, sys.argv[1:]))
