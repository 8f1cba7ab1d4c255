#!/usr/bin/python3
# Builds a seed corpus for fuzz-xlsx in the folder given: every input.xlsx under tests/data/xlsx
# as it is, and its XML parts in the fuzzer's own form (a byte 0x01, then the parts joined by
# NUL bytes in the order the fuzzer expects).
import os
import sys
import zipfile

PARTS = ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
         "xl/sharedStrings.xml", "xl/styles.xml"]
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "xlsx")
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for folder, _, files in os.walk(data):
    if "input.xlsx" not in files:
        continue
    name = os.path.relpath(folder, data).replace(os.sep, "_")
    raw = open(os.path.join(folder, "input.xlsx"), "rb").read()
    if len(raw) > 64 * 1024:
        continue
    open(os.path.join(out, name + ".xlsx"), "wb").write(raw)
    try:
        archive = zipfile.ZipFile(os.path.join(folder, "input.xlsx"))
    except zipfile.BadZipFile:
        continue
    members = {n.lstrip("/"): n for n in archive.namelist()}
    parts = [archive.read(members[p]) if p in members else b"" for p in PARTS]
    open(os.path.join(out, name + ".parts"), "wb").write(b"\x01" + b"\x00".join(parts))
