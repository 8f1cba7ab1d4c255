#!/usr/bin/python3
# An OLE2 container with two streams named "Workbook", each a workbook written by xlwt (Debian
# python3-xlwt) with a different value in A1: which one counts is ambiguous. The container is
# written with ../cfb.py. Run: python3 make.py
import io
import os
import sys

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from cfb import streams_file  # noqa: E402


def workbook_stream(value):
    book = xlwt.Workbook()
    book.add_sheet("Blatt").write(0, 0, value)
    buffer = io.BytesIO()
    book.save(buffer)
    data = buffer.getvalue()
    # xlwt's BIFF stream is the only large stream in its container; find it by its BOF record.
    start = data.find(b"\x09\x08\x10\x00\x00\x06\x05\x00")
    end = data.find(b"\x0a\x00\x00\x00", data.rfind(b"\x09\x08\x10\x00\x00\x06\x10\x00")) + 4
    return data[start:end].ljust(4096, b"\0")


with open(os.path.join(HERE, "input.xls"), "wb") as out:
    out.write(streams_file([("Workbook", workbook_stream(1000)), ("Workbook", workbook_stream(9000))]))
