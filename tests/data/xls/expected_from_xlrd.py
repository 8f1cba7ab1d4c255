#!/usr/bin/python3
"""Writes expected.txt (and expected-sheets.txt where a case has one) of the .xls golden cases from
what xlrd (Debian python3-xlrd), a reader independent of ours, makes of input.xls, by
tests/support/independent_readers.py. With --check it writes nothing and lists the files that
differ (exit status 1). Run: python3 expected_from_xlrd.py [--check]"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import cell_dump  # noqa: E402
import golden_cases  # noqa: E402
import independent_readers  # noqa: E402

# Cases that xlrd cannot read; their make scripts write expected.txt from their own values.
BY_HAND = {
    "ssconvert-formulas-biff5": "xlrd decodes every BIFF5 text as the declared code page 1200, "
                                "but gnumeric stores ASCII texts in single bytes",
    "sst-announces-fewer-than-held": "xlrd reads only as many shared texts as the table "
                                     "announces",
    "sst-announces-more-than-held": "xlrd refuses a shared string table that holds fewer texts "
                                    "than it announces",
    "xlwt-long-strings": "xlrd decodes each CONTINUE piece of a text on its own and fails where "
                         "xlwt splits a surrogate pair",
}


def expected_files(case, input_file):
    book = independent_readers.read_xls(input_file)
    names = "".join(name + (" (aktiv)\n" if i == book.active else "\n")
                    for i, name in enumerate(book.sheets))
    return cell_dump.dump(book.rows), names


if __name__ == "__main__":
    sys.exit(golden_cases.write_or_check(HERE, "input.xls", expected_files, BY_HAND, sys.argv[1:]))
