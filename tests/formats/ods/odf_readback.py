#!/usr/bin/python3
"""Reads a saved .ods with python3-odf, independently of our own reader, and prints what it holds:
"mimetype-first" when the archive starts with an uncompressed mimetype member, then per table
"# <name>" and one line per row, cells joined by "|" with "\\", "|", LF and tab escaped.
Exits 3 when a cell holding text is not typed as a string."""
import sys
import zipfile

from odf.opendocument import load
from odf.namespaces import OFFICENS, TABLENS, TEXTNS

path = sys.argv[1]
with zipfile.ZipFile(path) as archive:
    first = archive.infolist()[0]
    if first.filename == "mimetype" and first.compress_type == zipfile.ZIP_STORED \
            and archive.read("mimetype") == b"application/vnd.oasis.opendocument.spreadsheet":
        print("mimetype-first")


def text_of(node):
    out = []
    for child in node.childNodes:
        if child.nodeType == child.TEXT_NODE:
            out.append(child.data)
        elif child.qname == (TEXTNS, "s"):
            out.append(" " * int(child.getAttrNS(TEXTNS, "c") or 1))
        elif child.qname == (TEXTNS, "tab"):
            out.append("\t")
        elif child.qname == (TEXTNS, "line-break"):
            out.append("\n")
        else:
            out.append(text_of(child))
    return "".join(out)


def cell_text(cell):
    paragraphs = [text_of(p) for p in cell.childNodes if p.qname == (TEXTNS, "p")]
    text = "\n".join(paragraphs)
    if text and cell.getAttrNS(OFFICENS, "value-type") != "string":
        sys.exit(3)
    return text


def escaped(text):
    return text.replace("\\", "\\\\").replace("|", "\\|").replace("\n", "\\n").replace("\t", "\\t")


document = load(path)
for table in document.spreadsheet.childNodes:
    if table.qname != (TABLENS, "table"):
        continue
    print("# " + table.getAttrNS(TABLENS, "name"))
    for row in table.childNodes:
        if row.qname != (TABLENS, "table-row"):
            continue
        cells = []
        for cell in row.childNodes:
            if cell.qname not in ((TABLENS, "table-cell"), (TABLENS, "covered-table-cell")):
                continue
            repeat = int(cell.getAttrNS(TABLENS, "number-columns-repeated") or 1)
            cells += [escaped(cell_text(cell))] * repeat
        while cells and not cells[-1]:
            cells.pop()
        line = "|".join(cells)
        for _ in range(int(row.getAttrNS(TABLENS, "number-rows-repeated") or 1)):
            print(line)
