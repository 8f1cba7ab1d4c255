#!/usr/bin/python3
# Builds a seed corpus for fuzz-xlsb in the folder given: every input.xlsb under tests/data/xlsb
# as it is, and its parts in the fuzzer's own form (a byte 0x01, then the parts joined by the
# fuzzer's separator in the order it expects).
import os
import sys
import zipfile

PARTS = ["xl/workbook.bin", "xl/_rels/workbook.bin.rels", "xl/worksheets/sheet1.bin",
         "xl/sharedStrings.bin", "xl/styles.bin"]
SEPARATOR = b"\n--xlsb-part--\n"
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "xlsb")
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for folder, _, files in os.walk(data):
    if "input.xlsb" not in files:
        continue
    name = os.path.relpath(folder, data).replace(os.sep, "_")
    raw = open(os.path.join(folder, "input.xlsb"), "rb").read()
    if len(raw) > 64 * 1024:
        continue
    open(os.path.join(out, name + ".xlsb"), "wb").write(raw)
    archive = zipfile.ZipFile(os.path.join(folder, "input.xlsb"))
    members = set(archive.namelist())
    parts = [archive.read(p) if p in members else b"" for p in PARTS]
    open(os.path.join(out, name + ".parts"), "wb").write(b"\x01" + SEPARATOR.join(parts))
