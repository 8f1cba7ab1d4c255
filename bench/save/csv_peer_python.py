#!/usr/bin/python3
# The peer for CsvSaveBench: Python's csv module saving the same 1,000,000 x 12 texts with ";",
# CRLF and UTF-8 with BOM. Run: /usr/bin/time -v /usr/bin/python3 csv_peer_python.py OUT.csv
import csv
import sys
import time

places = ["Köln", "München", "Düsseldorf", "Straßburg", "Zürich", "Graz"]


def text(r, c):
    kind = c % 4
    if kind == 0:
        return "Artikel %d%s%d" % (100000 + r, ";" if r % 50 == 0 else "-", c)
    if kind == 1:
        return places[(r + c) % 6]
    if kind == 2:
        return "%d,50" % ((r * 37 + c) % 10000)
    return "" if r % 7 == 0 else "Übernommen"


start = time.monotonic()
with open(sys.argv[1], "w", encoding="utf-8-sig", newline="") as f:
    writer = csv.writer(f, delimiter=";", lineterminator="\r\n")
    for r in range(1000000):
        writer.writerow([text(r, c) for c in range(12)])
print("%.0f ms" % ((time.monotonic() - start) * 1000))
