#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): a shared string table far larger than one record, so it
# runs on in many CONTINUE records with texts split across them (8-bit and 16-bit ones, the
# option byte repeated after each split), plus texts of 32,767 characters. xlrd cannot read the
# result, so expected.txt is written here from the same values. Run: python3 make.py
import os
import xlwt

os.chdir(os.path.dirname(os.path.abspath(__file__)))
book = xlwt.Workbook()
sheet = book.add_sheet("Lang")
rows = [["A" * 32767, "ä" * 20000 + "Ende", ("日本語😀" * 6000)[:32767]]]
rows += [["Zeile %d mit Text" % row, "Ü%d € 😀" % row, "x" * (row % 700)] for row in range(1, 1500)]
for row, texts in enumerate(rows):
    for column, text in enumerate(texts):
        sheet.write(row, column, text)
book.save("input.xls")
# Every text is a "t:" cell; an empty one ("x" * 0) is no cell at all.
with open("expected.txt", "w", encoding="utf-8", newline="\n") as expected:
    expected.write("%dx3\n" % len(rows))
    for texts in rows:
        expected.write("|".join("t:" + text if text else "" for text in texts) + "\n")
