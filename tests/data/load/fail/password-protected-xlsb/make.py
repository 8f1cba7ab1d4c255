#!/usr/bin/python3
# A binary workbook (.xlsb) encrypted with a password is, like an encrypted .xlsx, an OLE2
# container with the streams EncryptionInfo and EncryptedPackage, written byte by byte with
# ../../../xls/fail/cfb.py; its streams hold placeholder bytes, as the file is refused by its
# stream names alone. Run: /usr/bin/python3 make.py
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "xls", "fail"))
from cfb import streams_file  # noqa: E402

info = b"\x04\x00\x04\x00\x40\x00\x00\x00".ljust(4096, b"\0")
package = b"\x00" * 8192

with open(os.path.join(HERE, "input.xlsb"), "wb") as out:
    out.write(streams_file([("EncryptionInfo", info), ("EncryptedPackage", package)]))
