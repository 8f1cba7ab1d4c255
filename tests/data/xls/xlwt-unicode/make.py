#!/usr/bin/python3
# Made with xlwt (Debian python3-xlwt): texts with umlauts, CJK and emoji (UTF-16 surrogate
# pairs) in the shared string table. Run: python3 make.py
import xlwt

book = xlwt.Workbook()
sheet = book.add_sheet("Übersicht")
texts = ["Grüße aus Köln", "Straße", "日本語のテキスト", "漢字", "Emoji 😀 und 🎉", "Ελληνικά", "€ 5"]
for row, text in enumerate(texts):
    sheet.write(row, 0, text)
    sheet.write(row, 1, len(text))
book.save("input.xls")
