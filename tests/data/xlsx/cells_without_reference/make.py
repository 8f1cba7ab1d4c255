#!/usr/bin/python3
# Written by hand, as small streaming writers do: rows and cells without "r" attributes (their
# position follows the previous one), a cell with "r" in between, the main namespace bound to a
# prefix, a shared string with a phonetic guide that is not part of the text, and a formula
# string escaped with _xHHHH_.
import os
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

parts = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/data.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/strings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '</Types>',
    "_rels/.rels":
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
        f'<Relationship Id="r1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>',
    "xl/_rels/workbook.xml.rels":
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
        f'<Relationship Id="s1" Type="{REL}/worksheet" Target="./worksheets/data.xml"/>'
        f'<Relationship Id="s2" Type="{REL}/sharedStrings" Target="strings.xml"/>'
        '</Relationships>',
    "xl/workbook.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><x:workbook xmlns:x="{MAIN}" xmlns:rel="{REL}">'
        '<x:sheets><x:sheet name="Ohne Bezug" sheetId="1" rel:id="s1"/></x:sheets></x:workbook>',
    "xl/strings.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><x:sst xmlns:x="{MAIN}" count="2" uniqueCount="2">'
        '<x:si><x:t>東京</x:t><x:rPh sb="0" eb="2"><x:t>トウキョウ</x:t></x:rPh></x:si>'
        '<x:si><x:r><x:t xml:space="preserve">zwei </x:t></x:r><x:r><x:t>Teile</x:t></x:r></x:si>'
        '</x:sst>',
    "xl/worksheets/data.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="{MAIN}"><x:sheetData>'
        '<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c><x:v>2</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c></x:row>'
        '<x:row><x:c><x:v>10</x:v></x:c><x:c r="D2"><x:v>40</x:v></x:c><x:c><x:v>50</x:v></x:c></x:row>'
        '<x:row r="5"><x:c t="str"><x:f>"a"</x:f><x:v>Tab_x0009_und_x000D_</x:v></x:c></x:row>'
        '<x:row><x:c r="B6" t="inlineStr"><x:is><x:t>nach Zeile 5</x:t></x:is></x:c></x:row>'
        '</x:sheetData></x:worksheet>',
}
with zipfile.ZipFile(os.path.join(here, "input.xlsx"), "w", zipfile.ZIP_DEFLATED) as archive:
    for name, text in parts.items():
        archive.writestr(name, text.encode("utf-8"))
