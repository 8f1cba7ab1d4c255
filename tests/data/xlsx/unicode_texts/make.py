#!/usr/bin/python3
# Texts beyond Latin-1: accents, combining marks, CJK, emoji with modifiers, right-to-left.
import os

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Zeichen"
ws.append(["Grüße aus Köln", "東京都", "😀👍🏽", "مرحبا"])
ws.append(["e\u0301 (kombiniert)", "Ωμέγα", "Привет", "\u2028"])
wb.save(os.path.join(here, "input.xlsx"))
