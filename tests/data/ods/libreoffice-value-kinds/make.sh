#!/bin/sh
# Makes input.<ext> of the LibreOffice golden cases: LibreOffice Calc (headless) converts one flat
# OpenDocument source with typed values, formulas, an empty row and Unicode texts into .ods,
# .xlsx and .xls. Run from this folder: sh make.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/../../libreoffice-convert.sh" \
    "ods|calc8|$here/input.ods" \
    "xlsx|Calc MS Excel 2007 XML|$here/../../xlsx/libreoffice_value_kinds/input.xlsx" \
    "xls|MS Excel 97|$here/../../xls/libreoffice-value-kinds/input.xls" <<'FODS'
 <office:automatic-styles>
  <number:currency-style style:name="EUR">
   <number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>
   <number:text> </number:text>
   <number:currency-symbol number:language="de" number:country="DE">€</number:currency-symbol>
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
  <number:time-style style:name="TIME">
   <number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>
  </number:time-style>
  <number:boolean-style style:name="BOOL"><number:boolean/></number:boolean-style>
  <style:style style:name="cur" style:family="table-cell" style:data-style-name="EUR"/>
  <style:style style:name="date" style:family="table-cell" style:data-style-name="DATE"/>
  <style:style style:name="datetime" style:family="table-cell" style:data-style-name="DATETIME"/>
  <style:style style:name="time" style:family="table-cell" style:data-style-name="TIME"/>
  <style:style style:name="bool" style:family="table-cell" style:data-style-name="BOOL"/>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Daten">
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>Nr</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Betrag</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Datum</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Zeit</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Wahr?</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Formel</text:p></table:table-cell>
     <table:table-cell office:value-type="string"><text:p>Text</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="float" office:value="42"/>
     <table:table-cell table:style-name="cur" office:value-type="currency" office:currency="EUR" office:value="1234.5"/>
     <table:table-cell table:style-name="date" office:value-type="date" office:date-value="2026-12-15"/>
     <table:table-cell table:style-name="datetime" office:value-type="date" office:date-value="2026-12-15T13:45:00"/>
     <table:table-cell table:style-name="bool" office:value-type="boolean" office:boolean-value="true"/>
     <table:table-cell table:formula="of:=[.A2]*2" office:value-type="float" office:value="84"/>
     <table:table-cell office:value-type="string"><text:p>Müller &amp; Söhne</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="float" office:value="0.05"/>
     <table:table-cell table:style-name="cur" office:value-type="currency" office:currency="EUR" office:value="-3"/>
     <table:table-cell/>
     <table:table-cell table:style-name="time" office:value-type="time" office:time-value="PT13H45M00S"/>
     <table:table-cell table:style-name="bool" office:value-type="boolean" office:boolean-value="false"/>
     <table:table-cell table:formula="of:=1/0"/>
     <table:table-cell office:value-type="string"><text:p>漢字 😀</text:p></table:table-cell>
    </table:table-row>
    <table:table-row><table:table-cell table:number-columns-repeated="7"/></table:table-row>
    <table:table-row>
     <table:table-cell table:number-columns-repeated="2"/>
     <table:table-cell office:value-type="string"><text:p>Ende</text:p></table:table-cell>
    </table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
FODS
