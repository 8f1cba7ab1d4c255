#!/usr/bin/python3
"""Makes input.ods from the LibreOffice file of ../libreoffice-value-kinds with the namespaces bound
to other prefixes than LibreOffice's: office to "o:", table to "tb:", style to "st:", number to
"ds:", calcext to "ce:", config to "cf:", manifest to "mf:"; the elements of the text namespace
are written in the default namespace (its attributes keep "text:", a second prefix for the same
namespace). content.xml also gains elements of a foreign namespace with the local names of the
table's: a table before the real one and a row inside it, which a reader must pass over. The
values are unchanged, so expected.txt is a copy of ../libreoffice-value-kinds/expected.txt.
Run: python3 make.py"""
import os
import re
import shutil
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "libreoffice-value-kinds")
TEXT = b"urn:oasis:names:tc:opendocument:xmlns:text:1.0"
PREFIXES = {b"office": b"o", b"table": b"tb", b"style": b"st", b"number": b"ds",
            b"calcext": b"ce", b"config": b"cf", b"manifest": b"mf"}
FOREIGN_TABLE = (b'<f:table xmlns:f="urn:example:fremd" f:name="Fremd"><f:table-row>'
                 b'<f:table-cell><p>fremd</p></f:table-cell></f:table-row></f:table>')
FOREIGN_ROW = (b'<table-row xmlns="urn:example:fremd"><table-cell><p>fremd</p></table-cell>'
               b'</table-row>')


def renamed(data):
    for old, new in PREFIXES.items():
        data = data.replace(b"xmlns:" + old + b"=", b"xmlns:" + new + b"=")
        data = re.sub(rb"(?<=[<\s/])" + old + b":", new + b":", data)
    # Text elements in the default namespace, declared on the root beside xmlns:text.
    data = re.sub(rb"<(/?)text:", rb"<\1", data)
    return re.sub(rb"(<o:document-\w+)", rb'\1 xmlns="' + TEXT + b'"', data, count=1)


def changed(name, data):
    if name in ("content.xml", "styles.xml", "settings.xml", "META-INF/manifest.xml"):
        data = renamed(data)
    if name == "content.xml":
        data = data.replace(b"<tb:table ", FOREIGN_TABLE + b"<tb:table ", 1)
        data = data.replace(b"</tb:table>", FOREIGN_ROW + b"</tb:table>", 1)
    return data


with zipfile.ZipFile(os.path.join(SOURCE, "input.ods")) as source, \
        zipfile.ZipFile(os.path.join(HERE, "input.ods"), "w") as target:
    for item in source.infolist():
        target.writestr(item, changed(item.filename, source.read(item.filename)))
shutil.copyfile(os.path.join(SOURCE, "expected.txt"), os.path.join(HERE, "expected.txt"))
