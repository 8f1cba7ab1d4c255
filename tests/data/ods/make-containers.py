#!/usr/bin/python3
"""Makes the .ods cases about the zip container with python3-odf, changing the saved archive
afterwards where a case needs it: odf-without-mimetype (expected.txt written out by hand from
the cells below) and, in fail/, a part whose CRC-32 does not match, two entries of one name and
a start tag over 32 MiB. Run: python3 make-containers.py"""
import io
import os
import zipfile
import warnings

from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

HERE = os.path.dirname(os.path.abspath(__file__))


def document(*rows):
    doc = OpenDocumentSpreadsheet()
    table = Table(name="Daten")
    for values in rows:
        row = TableRow()
        for value in values:
            if isinstance(value, str):
                cell = TableCell(valuetype="string")
                cell.addElement(P(text=value))
            else:
                cell = TableCell(valuetype="float", value=str(value))
            row.addElement(cell)
        table.addElement(row)
    doc.spreadsheet.addElement(table)
    out = io.BytesIO()
    doc.write(out)
    return out.getvalue()


def rewritten(data, change, compression=zipfile.ZIP_DEFLATED):
    """The archive with every entry passed through change(name, body), which returns a list of
    (name, body) to write in its place."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as source, \
            zipfile.ZipFile(out, "w", compression) as target, warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for info in source.infolist():
            for name, body in change(info.filename, source.read(info.filename)):
                target.writestr(name, body)
    return out.getvalue()


def write(folder, data, expected=None, error=None):
    path = os.path.join(HERE, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "input.ods"), "wb") as f:
        f.write(data)
    if expected is not None:
        with open(os.path.join(path, "expected.txt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(expected)
    if error is not None:
        with open(os.path.join(path, "expected-error.txt"), "w", encoding="utf-8") as f:
            f.write(error + "\n")


table = document(["Nr", "Betrag"], [1, 1000])

write("odf-without-mimetype",
      rewritten(table, lambda name, body: [] if name == "mimetype" else [(name, body)]),
      expected="2x2\nt:Nr|t:Betrag\nn:1|n:1000\n")

stored = bytearray(rewritten(table, lambda name, body: [(name, body)], zipfile.ZIP_STORED))
at = stored.find(b'office:value="1000"')
stored[at + 14:at + 15] = b"9"
write("fail/crc-mismatch", bytes(stored),
      error='ist beschädigt: die Prüfsumme des Teils "content.xml" stimmt nicht.')

write("fail/duplicate-entry-names",
      rewritten(table, lambda name, body: [(name, body)] + (
          [(name, body.replace(b'office:value="1000"', b'office:value="9000"'))]
          if name == "content.xml" else [])),
      error='ist beschädigt: der Teil "content.xml" kommt mehrfach vor')

write("fail/huge-token",
      rewritten(table, lambda name, body: [(name, body.replace(
          b"<table:table-row", b'<table:table-row table:style-name="' + b"x" * (33 << 20) + b'"', 1)
          if name == "content.xml" else body)]),
      error='ist beschädigt: der Teil "content.xml" enthält ein Element von mehr als 32 MiB')
