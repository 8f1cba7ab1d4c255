#!/usr/bin/python3
"""Writes the generated tables the side by side comparison loads, once, into a cache folder.

Usage: make_inputs.py FOLDER
Every table has 10 columns of mixed cells: ids, place names with umlauts, amounts, whole
numbers and dates, and a free text; some cells are empty. The workbooks hold numbers and dates
as values (the dates with a date format), the CSV file as the texts a German export writes.
.xlsx is written with python3-xlsxwriter, .xls with python3-xlwt and .ods by gnumeric's
ssconvert from the 200,000-row .xlsx. Files already there are kept.
The two match tables (CSV, 100,000 rows each) are invoice ids like "INV-0042137" beside a name
and an amount, and booking texts of 40 to about 140 bytes in column 2, half of them naming one
of those ids.
"""
import csv
import datetime
import os
import random
import subprocess
import sys

import xlsxwriter
import xlwt

PLACES = ["Köln", "München", "Düsseldorf", "Straßburg", "Zürich", "Graz"]
FIRST_DAY = datetime.date(2020, 1, 1)


def cell(r, c):
    """The cell at row r, column c: a text, an int, a float, a date or None (empty)."""
    kind = c % 5
    if kind == 0:
        return "INV-%07d-%d" % (r, c) if c == 0 else PLACES[(r + c) % 6]
    if kind == 1:
        return ((r * 37 + c) % 100000) / 4
    if kind == 2:
        return FIRST_DAY + datetime.timedelta(days=(r * 7 + c) % 3000)
    if kind == 3:
        return None if r % 11 == 0 else (r * 13 + c) % 9973
    return "Buchung %d für Kunde %d, Lieferung nach %s" % (r, r % 977, PLACES[r % 6])


def csv_text(value):
    if value is None:
        return ""
    if isinstance(value, datetime.date):
        return value.strftime("%d.%m.%Y")
    if isinstance(value, float):
        return ("%.2f" % value).replace(".", ",")
    return str(value)


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, delimiter=";", lineterminator="\r\n")
        for r in range(rows):
            writer.writerow([csv_text(cell(r, c)) for c in range(10)])


def write_xlsx(path, rows):
    book = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = book.add_worksheet("Tabelle1")
    date = book.add_format({"num_format": "dd.mm.yyyy"})
    for r in range(rows):
        for c in range(10):
            value = cell(r, c)
            if isinstance(value, datetime.date):
                sheet.write_datetime(r, c, datetime.datetime.combine(value, datetime.time()), date)
            elif value is not None:
                sheet.write(r, c, value)
    book.close()


def write_xls(path, rows):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Tabelle1")
    date = xlwt.easyxf(num_format_str="DD.MM.YYYY")
    for r in range(rows):
        row = sheet.row(r)
        for c in range(10):
            value = cell(r, c)
            if isinstance(value, datetime.date):
                row.write(c, value, date)
            elif value is not None:
                row.write(c, value)
    book.save(path)


WORDS = ["Zahlung", "Rechnung", "Überweisung", "Gutschrift", "Lastschrift", "Miete", "Porto",
         "Lieferung", "Bestellung", "Rückerstattung", "Kunde", "März", "Büro", "Wartung"]


def write_match_tables(ids_path, texts_path, rows):
    generator = random.Random(rows)
    ids = ["INV-%07d" % generator.randrange(10000000) for _ in range(rows)]
    with open(ids_path, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, delimiter=";", lineterminator="\r\n")
        for key in ids:
            writer.writerow([key, "Kunde %d" % generator.randrange(5000),
                             "%d,00" % generator.randrange(100000)])
    with open(texts_path, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, delimiter=";", lineterminator="\r\n")
        for _ in range(rows):
            length = generator.randrange(40, 121)
            words = [generator.choice(ids)] if generator.randrange(2) else []
            while len(" ".join(words)) < length:
                words.insert(generator.randrange(len(words) + 1), generator.choice(WORDS))
            writer.writerow(["2026-0%d-1%d" % (generator.randrange(1, 10), generator.randrange(10)),
                             " ".join(words), "%d,00" % generator.randrange(100000)])


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def make(name, writer):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            print("writing", path, flush=True)
            writer(path + ".part")
            os.rename(path + ".part", path)

    make("load-1000000x10.csv", lambda p: write_csv(p, 1000000))
    make("load-65000x10.xls", lambda p: write_xls(p, 65000))
    make("load-200000x10.xlsx", lambda p: write_xlsx(p, 200000))
    make("load-1000000x10.xlsx", lambda p: write_xlsx(p, 1000000))
    make("match-ids-100000.csv", lambda p: write_match_tables(
        p, os.path.join(folder, "match-texts-100000.csv"), 100000))
    make("load-200000x10.ods", lambda p: subprocess.run(
        ["ssconvert", "--export-type=Gnumeric_OpenCalc:odf",
         os.path.join(folder, "load-200000x10.xlsx"), p],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))


if __name__ == "__main__":
    main()
