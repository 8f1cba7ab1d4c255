#!/usr/bin/python3
# Peer for loading a CSV table: Python's csv module reads every row of FILE into a list.
# Usage: python_csv_load.py FILE
import csv
import sys

with open(sys.argv[1], encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f, delimiter=";"))
print(len(rows), "rows")
