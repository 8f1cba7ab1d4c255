#!/usr/bin/python3
"""Makes the .xlsb golden cases with xlsb_writer.py: each case folder gets input.xlsb and
expected.txt, the dump of the sheet the reader must deliver (format in workbook/SheetDump.h),
written from the values the case writes. A case with sheet.txt names the sheet to read (else the
first), and expected-sheets.txt lists the worksheets in tab order, the active one marked
" (aktiv)". Each folder under fail/ gets a damaged input.xlsb and expected-error.txt, a part of
the message the reader must give. README.md records how the inputs compare with LibreOffice's
reading of them. Run: /usr/bin/python3 make.py"""
import datetime
import os
import shutil

from xlsb_writer import BEGIN_SHEET, CELL_REAL, PTG_ADD, PTG_DIV, Cell, ptg_int, ptg_str, \
    record, row_header, sheet_part, strings_part, write

HERE = os.path.dirname(os.path.abspath(__file__))


def serial(year, month, day):
    return (datetime.date(year, month, day) - datetime.date(1899, 12, 30)).days


DEC_15 = serial(2025, 12, 15)
EQ = b"\x0B"

# Cell XFs of the value cases: General, built-in date (14), a date and time of the workbook's own
# (164), and a currency amount of its own (165).
FORMATS = {164: "dd.mm.yyyy hh:mm", 165: '#,##0.00 "€"'}
CELL_FORMATS = (0, 14, 164, 165)

CASES = {
    "value_kinds": dict(
        sheets=[("Werte", {
            0: [Cell(0, "number", 1.5), Cell(1, "rk", 42), Cell(2, "rk", -7),
                Cell(3, "rk", 1234.5), Cell(4, "rk", 0.5)],
            1: [Cell(0, "shared", 0), Cell(1, "shared", 1), Cell(2, "text", "Äpfel & Birnen"),
                Cell(3, "rich", "fett|kursiv")],
            2: [Cell(0, "bool", True), Cell(1, "bool", False), Cell(2, "error", "#DIV/0!"),
                Cell(3, "error", "#N/A")],
            3: [Cell(0, "fnumber", 3.0, tokens=ptg_int(1) + ptg_int(2) + PTG_ADD),
                Cell(1, "ftext", "Hallo", tokens=ptg_str("Hallo")),
                Cell(2, "ferror", "#DIV/0!", tokens=ptg_int(1) + ptg_int(0) + PTG_DIV),
                Cell(3, "fbool", True, tokens=ptg_int(1) + ptg_int(1) + EQ)],
            4: [Cell(0, "number", DEC_15, style=1), Cell(1, "number", DEC_15 + 0.5, style=2),
                Cell(2, "number", 1234.56, style=3), Cell(3, "rk", 45000, style=1)],
            6: [Cell(5, "blank", style=1)],
        })],
        strings=["Müller", "Straße"], formats=FORMATS, cell_formats=CELL_FORMATS,
        expected=("7x6\n"
                  "n:1.5|n:42|n:-7|n:1234.5|n:0.5|\n"
                  "t:Müller|t:Straße|t:Äpfel & Birnen|t:fett\\|kursiv||\n"
                  "b:1|b:0|e:#DIV/0!|e:#N/A||\n"
                  "n:3|t:Hallo|e:#DIV/0!|b:1||\n"
                  "d:%d|d:%d.5|c:1234.56|d:45000||\n"
                  "|||||\n"
                  "|||||\n") % (DEC_15, DEC_15)),
    "dates_1904": dict(
        sheets=[("Daten", {
            0: [Cell(0, "number", 0.0, style=1), Cell(1, "number", 44000.25, style=2),
                Cell(2, "rk", 100)],
        })],
        formats=FORMATS, cell_formats=CELL_FORMATS, date1904=True,
        expected="1x3\nd:1462|d:45462.25|n:100\n"),
    "hidden_second_sheet_chosen": dict(
        sheets=[("Erste", {0: [Cell(0, "text", "eins")]}),
                ("Zweite", {0: [Cell(0, "text", "zwei")], 1: [Cell(1, "rk", 2)]}),
                ("Dritte", {0: [Cell(0, "text", "drei")]})],
        hidden=("Zweite",), active=2, sheet="Zweite",
        expected="2x2\nt:zwei|\n|n:2\n",
        sheet_list="Erste\nZweite\nDritte (aktiv)\n"),
    "empty_sheet": dict(sheets=[("Leer", {})], expected="0x0\n"),
    # Cells without their column: each is in the column after the row's previous cell.
    "short_cells": dict(
        sheets=[("Kurz", {
            0: [Cell(1, "rk", 1), Cell(2, "rk", 2, short=True), Cell(3, "text", "kurz", short=True),
                Cell(4, "bool", True, short=True), Cell(5, "error", "#N/A", short=True),
                Cell(6, "shared", 0, short=True), Cell(7, "blank", short=True),
                Cell(8, "number", 2.5, short=True)],
            1: [Cell(0, "number", 7.0), Cell(1, "number", 8.0, short=True)],
        })],
        strings=["geteilt"],
        expected="2x9\n|n:1|n:2|t:kurz|b:1|e:#N/A|t:geteilt||n:2.5\nn:7|n:8|||||||\n"),
}

ONE_NUMBER = {0: [Cell(0, "number", 1.0)]}
WHOLE_SHEET = sheet_part({0: [Cell(0, "number", 1.0), Cell(1, "text", "abc")]})

# name: (write() arguments, expected-error.txt)
FAIL = {
    "truncated_record": (dict(sheets=[("Daten", ONE_NUMBER)],
                              parts={"xl/worksheets/sheet1.bin": WHOLE_SHEET[:-9]}),
                         'der Teil "xl/worksheets/sheet1.bin" endet mitten in einem Datensatz'),
    # A number record whose size field claims 2^28 - 1 bytes, far more than the part holds.
    "length_past_part": (dict(sheets=[("Daten", ONE_NUMBER)],
                              parts={"xl/worksheets/sheet1.bin":
                                     record(BEGIN_SHEET) + bytes([CELL_REAL, 0xFF, 0xFF, 0xFF, 0x7F])
                                     + b"\x00" * 16}),
                         'der Teil "xl/worksheets/sheet1.bin" endet mitten in einem Datensatz'),
    # A type field goes on into a third byte, a size field into a fifth.
    "record_type_too_long": (dict(sheets=[("Daten", ONE_NUMBER)],
                                  parts={"xl/worksheets/sheet1.bin":
                                         record(BEGIN_SHEET) + b"\x81\x81\x01\x00"}),
                             'der Teil "xl/worksheets/sheet1.bin" enthält einen ungültigen '
                             'Datensatztyp'),
    "record_size_too_long": (dict(sheets=[("Daten", ONE_NUMBER)],
                                  parts={"xl/worksheets/sheet1.bin":
                                         record(BEGIN_SHEET) + b"\x05\x80\x80\x80\x80\x01"}),
                             'der Teil "xl/worksheets/sheet1.bin" enthält eine ungültige '
                             'Datensatzlänge'),
    "record_too_short": (dict(sheets=[("Daten", ONE_NUMBER)],
                              parts={"xl/worksheets/sheet1.bin":
                                     record(BEGIN_SHEET) + row_header(0)
                                     + record(CELL_REAL, b"\x00" * 10)}),
                         'der Teil "xl/worksheets/sheet1.bin" enthält einen zu kurzen Datensatz'),
    "missing_shared_string": (dict(sheets=[("Daten", {1: [Cell(1, "shared", 5)]})],
                                   strings=["einzig"]),
                              'die Zelle B2 im Tabellenblatt "Daten" verweist auf eine fehlende '
                              'Zeichenkette'),
    "sheet_points_at_shared_strings": (
        dict(sheets=[("Daten", ONE_NUMBER)],
             parts={"xl/worksheets/sheet1.bin": strings_part(["kein Blatt"])}),
        'das Tabellenblatt "Daten" verweist auf den Teil "xl/worksheets/sheet1.bin", der kein '
        'Tabellenblatt ist'),
    # A cell without its column must follow another cell of its row.
    "short_cell_opens_row": (dict(sheets=[("Daten", {0: [Cell(0, "rk", 1)],
                                                     1: [Cell(0, "rk", 2, short=True)]})]),
                             'die erste Zelle der Zeile 2 im Tabellenblatt "Daten" hat keine '
                             'Spalte'),
    "column_beyond_limit": (dict(sheets=[("Daten", {0: [Cell(16384, "number", 1.0)]})]),
                            'Werte jenseits von 16.384 Spalten'),
    "text_too_long": (dict(sheets=[("Daten", {2: [Cell(0, "text", "x" * 32768)]})]),
                      'im Tabellenblatt "Daten" in Zelle A3 einen Text mit mehr als 32.767 '
                      'Zeichen'),
}


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def main():
    for name, case in CASES.items():
        folder = os.path.join(HERE, name)
        fresh(folder)
        write(os.path.join(folder, "input.xlsb"), case["sheets"], case.get("strings", ()),
              case.get("formats"), case.get("cell_formats", (0,)), case.get("date1904", False),
              case.get("active", 0), case.get("hidden", ()))
        with open(os.path.join(folder, "expected.txt"), "w", encoding="utf-8") as f:
            f.write(case["expected"])
        if "sheet" in case:
            with open(os.path.join(folder, "sheet.txt"), "w", encoding="utf-8") as f:
                f.write(case["sheet"] + "\n")
            with open(os.path.join(folder, "expected-sheets.txt"), "w", encoding="utf-8") as f:
                f.write(case["sheet_list"])
    for name, (arguments, message) in FAIL.items():
        folder = os.path.join(HERE, "fail", name)
        fresh(folder)
        write(os.path.join(folder, "input.xlsb"), **arguments)
        with open(os.path.join(folder, "expected-error.txt"), "w", encoding="utf-8") as f:
            f.write(message + "\n")


main()
