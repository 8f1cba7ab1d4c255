#!/usr/bin/python3
"""Makes the CSV golden cases: each folder gets input.csv with hand-picked bytes and expected.txt,
the sheet dump computed from Python's own csv module (an independent reader) told the separator and
the encoding that the file uses."""
import codecs
import csv
import gzip
import io
import os
import random
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = {
    # name: (bytes, delimiter, encoding)
    "semicolon-bom": (
        "\ufeffNr;Artikel;Menge;Preis\r\n"
        "007;Schraube M4;1.5;3,20 €\r\n"
        "008;;;\r\n"
        "009;Mutter\r\n"
        "\r\n"
        "010;Grüße aus Köln 😀;12.03.2024;中文\r\n".encode("utf-8"),
        ";", "utf-8-sig"),
    "windows-1252": (
        "Name;Straße;Betrag\r\n"
        "Müller;Hauptstraße 1;€ 5,–\r\n"
        "Bäcker‘s;„Zitat“;¼ Pfund\r\n".encode("cp1252"),
        ";", "cp1252"),
    "utf8-without-bom": (
        "Stück;Größe\nÄpfel;groß\nÖl;\n".encode("utf-8"),
        ";", "utf-8"),
    "tab-separated": (
        "Nr\tText\tBetrag\n1\tEins, zwei; drei\t1,5\n2\t\"in Anführung\"\t\n".encode("utf-8"),
        "\t", "utf-8"),
    "comma-separated": (
        'id,name,note\n1,"Smith, John","said ""hi"""\n2,Doe,\n3\n'.encode("utf-8"),
        ",", "utf-8"),
    "quoted-multiline": (
        'Kopf;"zwei\r\nZeilen";Ende\r\n'
        '"mit ; Trenner";"mit ""Anführung""";" führend"\r\n'
        '"drei\nZeilen\nLF";x;"|Strich\\Rück"\r\n'.encode("utf-8"),
        ";", "utf-8"),
    "cr-line-ends": (
        "a;b\rc;d\r;e\r".encode("utf-8"),
        ";", "utf-8"),
    "no-trailing-break": (
        "eins;zwei\ndrei".encode("utf-8"),
        ";", "utf-8"),
    "semicolon-wins-tie": (
        "a;b,c\nd;e,f\n".encode("utf-8"),
        ";", "utf-8"),
    "single-column": (
        "Nur eine Spalte\nzweite Zeile\n".encode("utf-8"),
        ";", "utf-8"),
    # CSV has no column limit: a line wider than a workbook's 16,384 columns is read whole.
    "past-workbook-columns": (
        (";" * 16384 + "XFE\n").encode("utf-8"),
        ";", "utf-8"),
    "utf16le-bom": (
        "\ufeffNr;Stück;Größe\r\n1;Äpfel;😀 groß\r\n".encode("utf-16-le"),
        ";", "utf-16"),
    "utf16be-bom": (
        "\ufeffNr;Stück;Größe\r\n1;Äpfel;😀 groß\r\n".encode("utf-16-be"),
        ";", "utf-16"),
    "utf16le-without-bom": (
        "Nr;Stück\n1;Öl\n2;€\n".encode("utf-16-le"),
        ";", "utf-16-le"),
    "utf16be-without-bom": (
        "Nr;Stück\n1;Öl\n2;€\n".encode("utf-16-be"),
        ";", "utf-16-be"),
    # One line pasted in from a Windows-1252 file: only its byte is read as Windows-1252.
    "utf8-with-one-windows-1252-byte": (
        "Stück;Größe\nÄpfel;groß\n".encode("utf-8") + "Bär;Öl\n".encode("cp1252")
        + "Grüße;€\n".encode("utf-8"),
        ";", "utf-8-then-cp1252"),
    "one-cell": ("allein\n".encode("utf-8"), ";", "utf-8"),
}


def windows1252_byte(error):
    """Reads each byte that is not valid UTF-8 as Windows-1252."""
    return error.object[error.start:error.start + 1].decode("cp1252"), error.start + 1


codecs.register_error("windows-1252-byte", windows1252_byte)


def decode(data, encoding):
    if encoding == "utf-8-then-cp1252":
        return data.decode("utf-8", errors="windows-1252-byte")
    return data.decode(encoding)


def escaped(text):
    return text.replace("\\", "\\\\").replace("|", "\\|").replace("\n", "\\n")


def dump(data, delimiter, encoding):
    text = decode(data, encoding)
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))
    # csv gives [] for an empty line; a sheet has one empty cell there.
    rows = [row if row else [""] for row in rows]
    width = max((len(row) for row in rows), default=0)
    lines = [f"{len(rows)}x{width}"]
    for row in rows:
        cells = [("t:" + escaped(v)) if v else "" for v in row]
        cells += [""] * (width - len(cells))
        lines.append("|".join(cells))
    return "\n".join(lines) + "\n"


for name, (data, delimiter, encoding) in CASES.items():
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "input.csv"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, "expected.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(dump(data, delimiter, encoding))


def png():
    """A 2 x 2 pixel image, as an image program writes it."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    pixels = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(pixels)) + chunk(b"IEND", b""))


def zip_of_text():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        archive.writestr(zipfile.ZipInfo("notiz.txt", (2024, 1, 1, 0, 0, 0)), "a;b\n")
    return out.getvalue()


NOT_A_TABLE = "ist keine Tabelle (Excel, OpenDocument oder CSV)."
FAIL = {
    "cell-too-long": ("Kurz;" + "x" * 32768 + "\n").encode("utf-8"),
    "png-image": png(),
    "random-bytes": random.Random(20261216).randbytes(4096),
    "gzip-archive": gzip.compress(b"Nr;Name\n1;Eins\n", mtime=0),
    "pdf-document": b"%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n",
    "zip-archive": zip_of_text(),
    # Text in four bytes per character: NUL bytes that no text encoding of a table has.
    "utf32-text": "Nr;Name\n1;Eins\n".encode("utf-32-le"),
    "control-characters": bytes(range(1, 32)) * 8,
}
MESSAGES = {
    "cell-too-long": "enthält in Zelle B1 einen Text mit mehr als 32.767 Zeichen",
    "png-image": NOT_A_TABLE,
    "random-bytes": NOT_A_TABLE,
    "gzip-archive": NOT_A_TABLE,
    "pdf-document": NOT_A_TABLE,
    "zip-archive": NOT_A_TABLE,
    "utf32-text": NOT_A_TABLE,
    "control-characters": NOT_A_TABLE,
}
for name, data in FAIL.items():
    folder = os.path.join(HERE, "fail", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "input.csv"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, "expected-error.txt"), "w", encoding="utf-8") as f:
        f.write(MESSAGES[name] + "\n")
