#!/usr/bin/python3
"""Makes the golden cases of XML spreadsheets 2003, loaded through the server: each case folder
gets the file as the spreadsheet application and the older systems that imitate it write it
(markup written here, with the namespaces, styles and attributes such files carry, under the
names they carry: .xml or .xls) and expected.txt, the loaded table as the golden load test
compares it (the status text, then one row a line with cells between "|"), written by hand from
the values stored: under German settings a number 1234.56 shows as 1234,56, a date as 01.03.2019,
a truth value as Wahr or Falsch. Each folder under fail/ gets a file that is refused and
expected-error.txt, the message of the load (without the period, which the error box adds).
Run: /usr/bin/python3 make.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from golden_cases import write_case  # noqa: E402

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">
  <Author>Buchhaltung</Author>
  <Version>11.9999</Version>
 </DocumentProperties>
"""

VALUE_KINDS = HEAD + """ <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">
  <WindowHeight>8000</WindowHeight>
  <ActiveSheet>1</ActiveSheet>
  <ProtectStructure>False</ProtectStructure>
 </ExcelWorkbook>
 <Styles>
  <Style ss:ID="Default" ss:Name="Normal">
   <Alignment ss:Vertical="Bottom"/>
   <Font ss:FontName="Arial"/>
  </Style>
  <Style ss:ID="sDate"><NumberFormat ss:Format="Short Date"/></Style>
  <Style ss:ID="sDateCode"><NumberFormat ss:Format="dd/mm/yyyy;@"/></Style>
  <Style ss:ID="sInherits" ss:Parent="sDate"><Font ss:Bold="1"/></Style>
  <Style ss:ID="sEuro"><NumberFormat ss:Format="#,##0.00\\ &quot;€&quot;"/></Style>
  <Style ss:ID="sYesNo"><NumberFormat ss:Format="Yes/No"/></Style>
  <Style ss:ID="sTime"><NumberFormat ss:Format="Short Time"/></Style>
  <Style ss:ID="sFixed"><NumberFormat ss:Format="Fixed"/></Style>
 </Styles>
 <Worksheet ss:Name="Umsätze">
  <Table ss:ExpandedColumnCount="6" ss:ExpandedRowCount="5" x:FullColumns="1" x:FullRows="1">
   <Column ss:Width="70"/>
   <Row>
    <Cell><Data ss:Type="String">Datum</Data></Cell>
    <Cell><Data ss:Type="String">Betrag</Data></Cell>
    <Cell><Data ss:Type="String">Euro</Data></Cell>
    <Cell><Data ss:Type="String">Erledigt</Data></Cell>
    <Cell><Data ss:Type="String">Zeit</Data></Cell>
    <Cell><Data ss:Type="String">Text</Data></Cell>
   </Row>
   <Row>
    <Cell ss:StyleID="sDate"><Data ss:Type="DateTime">2019-03-01T00:00:00.000</Data></Cell>
    <Cell><Data ss:Type="Number">1234.56</Data></Cell>
    <Cell ss:StyleID="sEuro"><Data ss:Type="Number">99.5</Data></Cell>
    <Cell><Data ss:Type="Boolean">1</Data></Cell>
    <Cell ss:StyleID="sTime"><Data ss:Type="DateTime">1899-12-31T13:30:00.000</Data></Cell>
    <Cell><Data ss:Type="String">Müller &amp; Söhne</Data></Cell>
   </Row>
   <Row>
    <Cell ss:StyleID="sInherits"><Data ss:Type="Number">43525</Data></Cell>
    <Cell ss:StyleID="sFixed"><Data ss:Type="Number">-0.5</Data></Cell>
    <Cell><Data ss:Type="Number">1E-5</Data></Cell>
    <Cell><Data ss:Type="Boolean">0</Data></Cell>
    <Cell ss:StyleID="sDateCode"><Data ss:Type="Number">60</Data></Cell>
    <Cell ss:StyleID="sYesNo"><Data ss:Type="Number">1</Data></Cell>
   </Row>
   <Row>
    <Cell ss:StyleID="sDate"><Data ss:Type="DateTime">1900-01-01T00:00:00.000</Data></Cell>
    <Cell ss:StyleID="sDate"><Data ss:Type="DateTime">1900-02-29T00:00:00.000</Data></Cell>
    <Cell ss:StyleID="sDate"><Data ss:Type="DateTime">1900-03-01T00:00:00.000</Data></Cell>
    <Cell ss:Index="6"><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>fett</B> und <Font html:Color="#FF0000">rot</Font></ss:Data><Comment ss:Author="Anna"><ss:Data xmlns="http://www.w3.org/TR/REC-html40"><B>Notiz, nicht der Wert</B></ss:Data></Comment></Cell>
   </Row>
  </Table>
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <Selected/>
  </WorksheetOptions>
 </Worksheet>
 <Worksheet ss:Name="Zweites Blatt">
  <Table>
   <Row><Cell><Data ss:Type="String">nicht gelesen</Data></Cell></Row>
  </Table>
 </Worksheet>
</Workbook>
"""

GAPS_AND_MERGES = HEAD + """ <Styles>
  <Style ss:ID="Default" ss:Name="Normal"/>
 </Styles>
 <Worksheet ss:Name="Tabelle1">
  <Table>
   <Row>
    <Cell ss:MergeAcross="1"><Data ss:Type="String">über zwei Spalten</Data></Cell>
    <Cell><Data ss:Type="String">C1</Data></Cell>
   </Row>
   <Row ss:Index="3">
    <Cell ss:Index="2"><Data ss:Type="String">B3</Data></Cell>
    <Cell ss:MergeDown="1"><Data ss:Type="Number">3</Data></Cell>
    <Cell><Data ss:Type="String">D3</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">A4</Data></Cell>
    <Cell ss:Index="4"><Data ss:Type="String">D4</Data></Cell>
   </Row>
   <Row ss:Span="1"/>
   <Row>
    <Cell ss:MergeAcross="2" ss:MergeDown="1"><Data ss:Type="String">A7 bis C8</Data></Cell>
   </Row>
  </Table>
 </Worksheet>
</Workbook>
"""

# name: (file name, text, expected.txt)
CASES = {
    "value-kinds": (
        "input.xml",
        VALUE_KINDS,
        "4 Zeilen, 6 Spalten\n"
        "Spalte 1|Spalte 2|Spalte 3|Spalte 4|Spalte 5|Spalte 6\n"
        "Datum|Betrag|Euro|Erledigt|Zeit|Text\n"
        "01.03.2019|1234,56|99,5|Wahr|13:30:00|Müller & Söhne\n"
        "01.03.2019|-0,5|1E-5|Falsch|29.02.1900|Wahr\n"
        "01.01.1900|29.02.1900|01.03.1900|||fett und rot\n",
    ),
    "gaps-and-merges-named-xls": (
        "input.xls",
        GAPS_AND_MERGES,
        "8 Zeilen, 4 Spalten\n"
        "Spalte 1|Spalte 2|Spalte 3|Spalte 4\n"
        "über zwei Spalten||C1|\n"
        "|||\n"
        "|B3|3|D3\n"
        "A4|||D4\n"
        "|||\n"
        "|||\n"
        "A7 bis C8|||\n"
        "|||\n",
    ),
}

# name: (file name, bytes, expected-error.txt)
FAIL = {
    "unknown-xml": (
        "input.xml",
        b'<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0"><channel>'
        b"<title>Neuigkeiten</title></channel></rss>\n",
        'Die Datei "input.xml" ist keine Tabelle (Excel, OpenDocument oder CSV)',
    ),
    "damaged-number": (
        "input.xml",
        (HEAD + ' <Worksheet ss:Name="Tabelle1"><Table><Row><Cell><Data ss:Type="Number">'
         "12,5</Data></Cell></Row></Table></Worksheet>\n</Workbook>\n").encode("utf-8"),
        'Die Datei "input.xml" ist beschädigt: Sie enthält im Tabellenblatt "Tabelle1" in Zelle '
        'A1 einen ungültigen Zahlenwert "12,5"',
    ),
    "empty-xml": ("input.xml", b"", 'Die Datei "input.xml" ist leer'),
}

for name, (file_name, text, expected) in CASES.items():
    write_case(os.path.join(HERE, name), file_name, text.encode("utf-8"), "expected.txt", expected)
for name, (file_name, data, expected) in FAIL.items():
    write_case(os.path.join(HERE, "fail", name), file_name, data, "expected-error.txt",
               expected + "\n")
