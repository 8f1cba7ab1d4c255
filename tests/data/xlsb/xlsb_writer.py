"""Writes binary Excel workbooks (.xlsb) record by record, for the golden cases beside it: no
Debian package writes the format. A workbook is the zip package of an .xlsx workbook whose parts
are records (a type of one or two bytes and a size of one to four, seven bits a byte, the high
bit saying another byte follows, then the data) instead of XML."""
import struct
import zipfile

# Record types.
ROW_HEADER, CELL_BLANK, CELL_RK, CELL_ERROR, CELL_BOOL, CELL_REAL, CELL_ST, CELL_ISST = range(8)
FMLA_STRING, FMLA_NUM, FMLA_BOOL, FMLA_ERROR = 8, 9, 10, 11
SHORT_BLANK, SHORT_RK, SHORT_ERROR, SHORT_BOOL, SHORT_REAL, SHORT_ST, SHORT_ISST = range(12, 19)
SST_ITEM, FMT, XF, CELL_RSTRING = 19, 44, 47, 62
BEGIN_SHEET, END_SHEET, BEGIN_BOOK, END_BOOK = 129, 130, 131, 132
BEGIN_BOOK_VIEWS, END_BOOK_VIEWS = 135, 136
BEGIN_BUNDLE_SHS, END_BUNDLE_SHS = 143, 144
BEGIN_SHEET_DATA, END_SHEET_DATA, WS_DIM = 145, 146, 148
WB_PROP, BUNDLE_SH, BOOK_VIEW, BEGIN_SST, END_SST = 153, 156, 158, 159, 160
BEGIN_STYLE_SHEET, END_STYLE_SHEET = 278, 279
BEGIN_FMTS, END_FMTS, BEGIN_CELL_XFS, END_CELL_XFS = 615, 616, 617, 618
BEGIN_CELL_STYLE_XFS, END_CELL_STYLE_XFS = 626, 627

ERRORS = {"#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0F, "#REF!": 0x17, "#NAME?": 0x1D,
          "#NUM!": 0x24, "#N/A": 0x2A}


def record(kind, data=b""):
    """One record: its type, its size and its data."""
    head = bytes([kind & 0x7F | 0x80, kind >> 7]) if kind >= 0x80 else bytes([kind])
    size, length = len(data), b""
    while True:
        low = size & 0x7F
        size >>= 7
        length += bytes([low | (0x80 if size else 0)])
        if not size:
            break
    return head + length + data


def wide(text):
    """An XLWideString: the count of UTF-16 units, then the units."""
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units) // 2) + units


def rich(text):
    """A RichStr without runs or phonetic guide."""
    return b"\x00" + wide(text)


def rk(value):
    """The RK form of a number that has one: an integer, an integer hundredth, or a double whose
    lower 34 bits are zero."""
    if value == int(value) and -(1 << 29) <= value < (1 << 29):
        return (int(value) << 2 & 0xFFFFFFFF) | 2
    hundred = round(value * 100)
    if hundred / 100 == value and -(1 << 29) <= hundred < (1 << 29):
        return (hundred << 2 & 0xFFFFFFFF) | 3
    bits = struct.unpack("<Q", struct.pack("<d", value))[0]
    assert bits & 0x3FFFFFFFF == 0, value
    return bits >> 32


class Cell:
    """A cell record: kind is one of number, rk, text, shared, rich, bool, error, blank, and
    the formula forms fnumber, ftext, fbool, ferror with the formula's parsed tokens."""

    def __init__(self, col, kind, value=None, style=0, tokens=b"", short=False):
        self.col, self.kind, self.value, self.style = col, kind, value, style
        self.tokens, self.short = tokens, short

    def bytes(self):
        head = struct.pack("<I", self.style) if self.short else struct.pack("<II", self.col,
                                                                             self.style)
        formula = struct.pack("<H", 0) + struct.pack("<I", len(self.tokens)) + self.tokens + \
            struct.pack("<I", 0)
        kinds = {
            "blank": ((SHORT_BLANK, CELL_BLANK), b""),
            "rk": ((SHORT_RK, CELL_RK), lambda v: struct.pack("<I", rk(v))),
            "number": ((SHORT_REAL, CELL_REAL), lambda v: struct.pack("<d", v)),
            "bool": ((SHORT_BOOL, CELL_BOOL), lambda v: bytes([1 if v else 0])),
            "error": ((SHORT_ERROR, CELL_ERROR), lambda v: bytes([ERRORS[v]])),
            "text": ((SHORT_ST, CELL_ST), wide),
            "shared": ((SHORT_ISST, CELL_ISST), lambda v: struct.pack("<I", v)),
            "rich": ((None, CELL_RSTRING), rich),
            "fnumber": ((None, FMLA_NUM), lambda v: struct.pack("<d", v) + formula),
            "ftext": ((None, FMLA_STRING), lambda v: wide(v) + formula),
            "fbool": ((None, FMLA_BOOL), lambda v: bytes([1 if v else 0]) + formula),
            "ferror": ((None, FMLA_ERROR), lambda v: bytes([ERRORS[v]]) + formula),
        }
        (short_kind, long_kind), data = kinds[self.kind]
        kind = short_kind if self.short else long_kind
        assert kind is not None, self.kind
        return record(kind, head + (data(self.value) if callable(data) else data))


def row_header(row, first_col=0, last_col=0):
    """BrtRowHdr: row, style, height, flags, and one span of columns."""
    return record(ROW_HEADER, struct.pack("<IIH", row, 0, 300) + b"\x00\x00\x00"
                  + struct.pack("<III", 1, first_col, last_col))


def sheet_part(rows):
    """A worksheet from {row: [Cell, ...]} (rows and columns from 0)."""
    body = b""
    used = [(r, c.col) for r, cells in rows.items() for c in cells]
    last_row = max((r for r, _ in used), default=0)
    last_col = max((c for _, c in used), default=0)
    for r in sorted(rows):
        cells = rows[r]
        cols = [c.col for c in cells]
        body += row_header(r, min(cols, default=0), max(cols, default=0))
        body += b"".join(c.bytes() for c in cells)
    return (record(BEGIN_SHEET) + record(WS_DIM, struct.pack("<IIII", 0, last_row, 0, last_col))
            + record(BEGIN_SHEET_DATA) + body + record(END_SHEET_DATA) + record(END_SHEET))


def xf(fmt):
    """BrtXF of a cell XF with number format fmt (font, fill and border 0)."""
    return record(XF, struct.pack("<HHHHHBB", 0, fmt, 0, 0, 0, 0, 0) + b"\x00\x00\x00\x00")


def styles_part(formats, cell_formats):
    """The styles: custom number formats {id: code}, and the number format of each cell XF."""
    fmts = b"".join(record(FMT, struct.pack("<H", i) + wide(code)) for i, code in formats.items())
    return (record(BEGIN_STYLE_SHEET)
            + record(BEGIN_FMTS, struct.pack("<I", len(formats))) + fmts + record(END_FMTS)
            + record(BEGIN_CELL_STYLE_XFS, struct.pack("<I", 1))
            + record(XF, struct.pack("<HHHHHBB", 0xFFFF, 0, 0, 0, 0, 0, 0) + b"\x00" * 4)
            + record(END_CELL_STYLE_XFS)
            + record(BEGIN_CELL_XFS, struct.pack("<I", len(cell_formats)))
            + b"".join(xf(f) for f in cell_formats) + record(END_CELL_XFS)
            + record(END_STYLE_SHEET))


def strings_part(strings):
    return (record(BEGIN_SST, struct.pack("<II", len(strings), len(strings)))
            + b"".join(record(SST_ITEM, rich(s)) for s in strings) + record(END_SST))


def workbook_part(sheets, date1904=False, active=0):
    """sheets: [(name, relationship id, state)], state 0 visible, 1 hidden."""
    view = struct.pack("<iiiiIII", 0, 0, 20000, 10000, 600, 0, active) + b"\x78"
    bundles = b"".join(record(BUNDLE_SH, struct.pack("<II", state, i + 1) + wide(rid)
                              + wide(name)) for i, (name, rid, state) in enumerate(sheets))
    return (record(BEGIN_BOOK)
            + record(WB_PROP, struct.pack("<II", 1 if date1904 else 0, 0) + wide(""))
            + record(BEGIN_BOOK_VIEWS) + record(BOOK_VIEW, view) + record(END_BOOK_VIEWS)
            + record(BEGIN_BUNDLE_SHS) + bundles + record(END_BUNDLE_SHS) + record(END_BOOK))


REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
BINARY = "application/vnd.ms-excel."


def rels(items):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % i for i in items)
            + "</Relationships>")


def write(path, sheets, strings=(), formats=None, cell_formats=(0,), date1904=False, active=0,
          hidden=(), parts=None):
    """Writes a workbook: sheets [(name, {row: [Cell]})], shared strings, custom number formats,
    the number format of each cell XF, the date system, the active tab and the hidden sheets.
    parts replaces the bytes of parts by name (for damaged files)."""
    entries = [(name, "rId%d" % (i + 1), 1 if name in hidden else 0)
               for i, (name, _) in enumerate(sheets)]
    files = {
        "xl/workbook.bin": workbook_part(entries, date1904, active),
        "xl/styles.bin": styles_part(formats or {}, list(cell_formats)),
        "xl/sharedStrings.bin": strings_part(list(strings)),
    }
    for i, (_, rows) in enumerate(sheets):
        files["xl/worksheets/sheet%d.bin" % (i + 1)] = sheet_part(rows)
    files.update(parts or {})
    n = len(sheets)
    workbook_rels = [("rId%d" % (i + 1), REL, "worksheet", "worksheets/sheet%d.bin" % (i + 1))
                     for i in range(n)]
    workbook_rels += [("rId%d" % (n + 1), REL, "styles", "styles.bin"),
                      ("rId%d" % (n + 2), REL, "sharedStrings", "sharedStrings.bin")]
    overrides = "".join('<Override PartName="/xl/worksheets/sheet%d.bin" ContentType="%s'
                        'worksheet"/>' % (i + 1, BINARY) for i in range(n))
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="bin" ContentType="%ssheet.binary.macroEnabled.main"/>'
             '<Default Extension="rels" '
             'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>%s'
             '<Override PartName="/xl/styles.bin" ContentType="%sstyles"/>'
             '<Override PartName="/xl/sharedStrings.bin" ContentType="%ssharedStrings"/>'
             '</Types>') % (BINARY, overrides, BINARY, BINARY)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels([("rId1", REL, "officeDocument", "xl/workbook.bin")]))
        z.writestr("xl/_rels/workbook.bin.rels", rels(workbook_rels))
        for name, data in files.items():
            z.writestr(name, data)


# Parsed formula tokens.
def ptg_int(n):
    return b"\x1E" + struct.pack("<H", n)


def ptg_str(text):
    return b"\x17" + struct.pack("<H", len(text)) + text.encode("utf-16-le")


PTG_ADD, PTG_DIV = b"\x03", b"\x06"
