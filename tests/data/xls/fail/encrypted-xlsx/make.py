#!/usr/bin/python3
# The container of an .xlsx encrypted with a password: an OLE2 file with the streams
# EncryptionInfo and EncryptedPackage. LibreOffice 7.4 does not write encrypted .xlsx files, so the
# container is written byte by byte with ../cfb.py; its streams hold placeholder bytes, as the
# reader refuses the file by its stream names alone. Run: python3 make.py
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from cfb import streams_file  # noqa: E402

info = b"\x04\x00\x04\x00\x40\x00\x00\x00".ljust(4096, b"\0")
package = b"\x00" * 8192

with open(os.path.join(HERE, "input.xls"), "wb") as out:
    out.write(streams_file([("EncryptionInfo", info), ("EncryptedPackage", package)]))
