#!/usr/bin/python3
"""Makes the CSV golden cases: each folder gets input.csv with hand-picked bytes and expected.txt,
the sheet dump computed from Python's own csv module (an independent reader) told the separator and
the encoding that the file uses."""
import csv
import io
import os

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
}


def escaped(text):
    return text.replace("\\", "\\\\").replace("|", "\\|").replace("\n", "\\n")


def dump(data, delimiter, encoding):
    text = data.decode(encoding)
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

FAIL = {
    "cell-too-long": ("Kurz;" + "x" * 32768 + "\n").encode("utf-8"),
}
MESSAGES = {
    "cell-too-long": "enthält in Zelle B1 einen Text mit mehr als 32.767 Zeichen",
}
for name, data in FAIL.items():
    folder = os.path.join(HERE, "fail", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "input.csv"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, "expected-error.txt"), "w", encoding="utf-8") as f:
        f.write(MESSAGES[name] + "\n")
