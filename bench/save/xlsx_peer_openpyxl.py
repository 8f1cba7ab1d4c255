#!/usr/bin/python3
# The peer for XlsxSaveBench: openpyxl (Debian python3-openpyxl) in write-only mode saving the
# same 1,000,000 x 12 texts, made on the fly in the same way.
# Run: /usr/bin/time -v /usr/bin/python3 xlsx_peer_openpyxl.py OUT.xlsx
import sys
import time

import openpyxl

places = ["Köln", "München", "Düsseldorf", "Straßburg", "Zürich", "Graz"]
start = time.monotonic()
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet("Morvalent Pairsheet")
for r in range(1000000):
    row = []
    for c in range(12):
        kind = c % 4
        if kind == 0:
            text = "Artikel %d-%d" % (100000 + r, c)
        elif kind == 1:
            text = places[(r + c) % 6]
        elif kind == 2:
            text = "%d,50" % ((r * 37 + c) % 10000)
        else:
            text = "" if r % 7 == 0 else "Übernommen"
        row.append(text or None)
    sheet.append(row)
book.save(sys.argv[1])
print("%.0f ms" % ((time.monotonic() - start) * 1000))
