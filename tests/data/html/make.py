#!/usr/bin/python3
"""Makes the golden cases of HTML tables, loaded through the server: each case folder gets the
file as a web application or a banking portal exports it (bytes written here, in the encoding the
case is about, under the name such exports carry) and expected.txt, the loaded table as the
golden load test compares it (the status text, then one row a line with cells between "|"; a
cell's line break shows as a line break), written by hand from what a browser shows. Each folder
under fail/ gets a file that is refused and expected-error.txt, the message of the load (without
the period, which the error box adds).
Run: /usr/bin/python3 make.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from golden_cases import write_case  # noqa: E402

BANK_EXPORT = """<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1252">
<title>Umsätze</title>
<style>td { mso-number-format: "\\@"; }</style>
</head>
<body>
<table border="1">
<tr><th>Buchungstag</th><th>Empfänger</th><th>Verwendungszweck</th><th>Betrag (€)</th></tr>
<tr><td>01.03.2019</td><td>Müller GmbH</td><td>Rechnung 4711 – „Bürobedarf“</td><td>-1.234,56</td></tr>
<tr><td>04.03.2019</td><td>Café Straße</td><td>Kartenzahlung</td><td>-8,90</td></tr>
</table>
</body>
</html>
"""

ENTITIES = """<!DOCTYPE html>
<html lang="de">
<head><meta charset="utf-8"><title>Bestellungen</title>
<script>var t = "<table><tr><td>kein Teil</td></tr></table>";</script></head>
<body>
<h1>Bestellungen März</h1>
<table class="export">
<thead><tr><th>Nr</th><th>Kunde</th><th>Notiz</th></tr></thead>
<tbody>
<tr><td>  1001 </td><td>Anna &amp; Ben   Ölmann</td><td>Zeile eins<br>Zeile&nbsp;zwei &lt;wichtig&gt;</td></tr>
<tr><td>1002</td><td><b>Jörg</b>  <i>Maß</i></td><td>&euro; 5 &#8211; &#x263A;<br/>
   nächste   Zeile  </td></tr>
<tr><td>1003</td><td></td><td><span style="display:none"></span>ohne<!-- Kommentar --> Kunde</td></tr>
</tbody>
</table>
<table><tr><td>zweite Tabelle, nicht gelesen</td></tr></table>
</body>
</html>
"""

SPANS = """<table>
<tr><th colspan="2">Kunde</th><th>Summe</th></tr>
<tr><td rowspan="2">Nord</td><td>Anna</td><td>10</td></tr>
<tr><td>Ben</td><td>20</td></tr>
<tr><td colspan=3>Gesamt 30</td></tr>
<tr><td>Süd</td><td colspan="0">Carla</td><td rowspan="9">5</td></tr>
</table>
"""

WITHOUT_DECLARATION = """<html><body><table>
<tr><td>Straße</td><td>Grüße</td></tr>
</table></body></html>
"""

# name: (file name, bytes, expected.txt)
CASES = {
    "windows-1252-meta": (
        "input.xls",
        BANK_EXPORT.encode("cp1252"),
        "3 Zeilen, 4 Spalten\n"
        "Spalte 1|Spalte 2|Spalte 3|Spalte 4\n"
        "Buchungstag|Empfänger|Verwendungszweck|Betrag (€)\n"
        "01.03.2019|Müller GmbH|Rechnung 4711 – „Bürobedarf“|-1.234,56\n"
        "04.03.2019|Café Straße|Kartenzahlung|-8,90\n",
    ),
    "utf8-entities-and-breaks": (
        "input.html",
        ENTITIES.encode("utf-8"),
        "4 Zeilen, 3 Spalten\n"
        "Spalte 1|Spalte 2|Spalte 3\n"
        "Nr|Kunde|Notiz\n"
        "1001|Anna & Ben Ölmann|Zeile eins\nZeile\u00a0zwei <wichtig>\n"
        "1002|Jörg Maß|€ 5 – \u263a\nnächste Zeile\n"
        "1003||ohne Kunde\n",
    ),
    "colspan-and-rowspan": (
        "input.htm",
        SPANS.encode("utf-8"),
        "5 Zeilen, 3 Spalten\n"
        "Spalte 1|Spalte 2|Spalte 3\n"
        "Kunde||Summe\n"
        "Nord|Anna|10\n"
        "|Ben|20\n"
        "Gesamt 30||\n"
        "Süd|Carla|5\n",
    ),
    "windows-1252-without-declaration": (
        "input.xls",
        WITHOUT_DECLARATION.encode("cp1252"),
        "1 Zeilen, 2 Spalten\nSpalte 1|Spalte 2\nStraße|Grüße\n",
    ),
}

# name: (file name, bytes, expected-error.txt)
FAIL = {
    "no-table": (
        "input.xls",
        b"<html><head><title>Export</title></head><body><p>Keine Daten im Zeitraum.</p>"
        b"</body></html>\n",
        'Die Datei "input.xls" enthält keine Tabelle',
    ),
    "empty-html": ("input.html", b"", 'Die Datei "input.html" ist leer'),
    "empty-htm": ("input.htm", b"", 'Die Datei "input.htm" ist leer'),
}

for name, (file_name, data, expected) in CASES.items():
    write_case(os.path.join(HERE, name), file_name, data, "expected.txt", expected)
for name, (file_name, data, expected) in FAIL.items():
    write_case(os.path.join(HERE, "fail", name), file_name, data, "expected-error.txt",
               expected + "\n")
