#!/usr/bin/python3
# The peer for XlsSaveBench: xlwt (Debian python3-xlwt) saving the same 65,000 x 12 texts.
# Run: /usr/bin/time -v /usr/bin/python3 xls_peer_xlwt.py OUT.xls
import sys
import time

import xlwt

places = ["Köln", "München", "Düsseldorf", "Straßburg", "Zürich", "Graz"]
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Morvalent Pairsheet")
start = time.monotonic()
for r in range(65000):
    row = sheet.row(r)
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
        if text:
            row.write(c, text)
book.save(sys.argv[1])
print("%.0f ms" % ((time.monotonic() - start) * 1000))
