#!/bin/sh
# Makes input.ods, input.xlsx and input.xls of this case: LibreOffice Calc (headless) converts one
# flat OpenDocument source holding every cell rule it can write into its .ods, .xlsx and .xls.
# expected.txt is written below beside the source values: the texts a German user sees (currency
# with up to four decimals and no symbol, the 30:15 elapsed time as the day of serial 1.26 in the
# 1900 system, the formulas' truth values, the extreme doubles in the general format, the texts as
# the source spells them). Run from anywhere: sh make.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/../../libreoffice-convert.sh" "ods|calc8|$here/input.ods" \
    "xlsx|Calc MS Excel 2007 XML|$here/input.xlsx" "xls|MS Excel 97|$here/input.xls" <<'FODS'
 <office:automatic-styles>
  <number:currency-style style:name="EUR">
   <number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>
   <number:text> </number:text>
   <number:currency-symbol number:language="de" number:country="DE">€</number:currency-symbol>
  </number:currency-style>
  <number:currency-style style:name="TRY">
   <number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>
   <number:text> </number:text>
   <number:currency-symbol number:language="tr" number:country="TR">₺</number:currency-symbol>
  </number:currency-style>
  <number:currency-style style:name="THB">
   <number:currency-symbol number:language="th" number:country="TH">฿</number:currency-symbol>
   <number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>
  </number:currency-style>
  <number:date-style style:name="DATE">
   <number:day number:style="long"/><number:text>.</number:text>
   <number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/>
  </number:date-style>
  <number:date-style style:name="DATETIME">
   <number:day number:style="long"/><number:text>.</number:text>
   <number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/>
   <number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text>
   <number:minutes number:style="long"/>
  </number:date-style>
  <number:time-style style:name="ELAPSED" number:truncate-on-overflow="false">
   <number:hours/><number:text>:</number:text><number:minutes number:style="long"/>
  </number:time-style>
  <number:boolean-style style:name="BOOL"><number:boolean/></number:boolean-style>
  <style:style style:name="eur" style:family="table-cell" style:data-style-name="EUR"/>
  <style:style style:name="try" style:family="table-cell" style:data-style-name="TRY"/>
  <style:style style:name="thb" style:family="table-cell" style:data-style-name="THB"/>
  <style:style style:name="date" style:family="table-cell" style:data-style-name="DATE"/>
  <style:style style:name="datetime" style:family="table-cell" style:data-style-name="DATETIME"/>
  <style:style style:name="elapsed" style:family="table-cell" style:data-style-name="ELAPSED"/>
  <style:style style:name="bool" style:family="table-cell" style:data-style-name="BOOL"/>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Regeln">
    <table:table-row>
     <table:table-cell table:style-name="eur" office:value-type="currency" office:currency="EUR" office:value="1234.56"/>
     <table:table-cell table:style-name="eur" office:value-type="currency" office:currency="EUR" office:value="1234.56789"/>
     <table:table-cell table:style-name="eur" office:value-type="currency" office:currency="EUR" office:value="930000000000000"/>
     <table:table-cell table:style-name="try" office:value-type="currency" office:currency="TRY" office:value="12.5"/>
     <table:table-cell table:style-name="thb" office:value-type="currency" office:currency="THB" office:value="7"/>
    </table:table-row>
    <table:table-row>
     <table:table-cell table:style-name="date" office:value-type="date" office:date-value="2026-12-15"/>
     <table:table-cell table:style-name="date" office:value-type="date" office:date-value="1900-03-01"/>
     <table:table-cell table:style-name="datetime" office:value-type="date" office:date-value="2026-12-15T13:45:00"/>
     <table:table-cell table:style-name="elapsed" office:value-type="time" office:time-value="PT30H15M00S"/>
    </table:table-row>
    <table:table-row>
     <table:table-cell table:style-name="bool" table:formula="of:=1=1" office:value-type="float" office:value="1"/>
     <table:table-cell table:style-name="bool" table:formula="of:=1=2" office:value-type="float" office:value="0"/>
     <table:table-cell table:style-name="bool" office:value-type="boolean" office:boolean-value="true"/>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="float" office:value="1.7976931348623157E308"/>
     <table:table-cell office:value-type="float" office:value="-1.7976931348623157E308"/>
     <table:table-cell office:value-type="float" office:value="4.9E-324"/>
     <table:table-cell office:value-type="float" office:value="1E-300"/>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>a<text:s text:c="2"/> b</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>x&#9;y&#13;z</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>p1</text:p><text:p>p2</text:p></table:table-cell>
    </table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
FODS
# One line per sheet row, cells joined by "|"; tab and carriage return as such, a line feed as \n.
printf '%s' '1234,56|1234,5679|930000000000000|12,5|7
15.12.2026|01.03.1900|15.12.2026 13:45:00|01.01.1900 06:15:00|
Wahr|Falsch|Wahr||
1,79769313486232E308|-1,79769313486232E308|4,94065645841247E-324|1E-300|
' > "$here/expected.txt"
printf 'a   b|x\ty\rz|p1\\np2||\n' >> "$here/expected.txt"
