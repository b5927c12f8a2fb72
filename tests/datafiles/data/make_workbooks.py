#!/usr/bin/env python3
"""Makes the workbook fixtures of tests/datafiles/workbook*_test.cpp.

To remake them, from this folder (LibreOffice needed only for the first two):
    python3 make_workbooks.py
    soffice --headless --convert-to xlsx points.fods
    soffice --headless --convert-to xls points.fods
    rm points.fods

points.xlsx and points.xls are written by another spreadsheet program
(LibreOffice Calc) from points.fods: shared strings in both (the .xls holds
an SST table), numbers typed as text in both notations, an identifier "007"
typed as text, empty cells, formulas with a number and a text result, a second sheet, an empty column A
ending the points. The other files are small hand-made .xlsx archives, each
with the unusual but valid structure named in its comment, and a few broken
ones.
"""

import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
STRICT = "http://purl.oclc.org/ooxml/spreadsheetml/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
T_DOC = REL + "/officeDocument"
T_SHEET = REL + "/worksheet"
T_SST = REL + "/sharedStrings"


def fods():
    def s(text):
        return ('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell>' % text)

    def f(value):
        return ('<table:table-cell office:value-type="float" office:value="%s">'
                '<text:p>%s</text:p></table:table-cell>' % (value, value))

    empty = "<table:table-cell/>"

    def row(*cells):
        return "<table:table-row>" + "".join(cells) + "</table:table-row>\n"

    rows = [
        row(s("Nome"), s("Nord"), s("Est"), s("Quota"), s("Nota")),
        row(s("P1"), f("4512345.678"), f("512345.123"), f("123.45"), s("abc")),
        row(s("007"), s("87,123"), s("87.123"), empty, s("12abc")),
        row(f("1001"), f("-12.5"), f("0"), f("1.5E-07")),
        row(s("Città °"), s(" 42 "),
            '<table:table-cell table:formula="of:=[.B2]*2" office:value-type="float"'
            ' office:value="9024691.356"><text:p>9024691.356</text:p></table:table-cell>',
            empty,
            '<table:table-cell table:formula="of:=[.A2]&amp;&quot;x&quot;"'
            ' office:value-type="string" office:string-value="P1x"><text:p>P1x</text:p>'
            '</table:table-cell>'),
        row(empty, f("5"), f("6")),
        row(s("P7"), f("7"), f("8")),
    ]
    doc = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
        ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
        ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
        ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"'
        ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n'
        '<office:body><office:spreadsheet>\n'
        '<table:table table:name="Punti">\n' + "".join(rows) + '</table:table>\n'
        '<table:table table:name="Altro">' + row(s("Altro foglio")) + '</table:table>\n'
        '</office:spreadsheet></office:body></office:document>\n')
    with open("points.fods", "w", encoding="utf-8") as out:
        out.write(doc)


def package(name, workbook_part, parts, rels_of_workbook):
    """A zip archive with the package relationships naming workbook_part."""
    folder, _, base = workbook_part.rpartition("/")
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/content-types"/>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">'
                   '<Relationship Id="rId1" Type="%s" Target="%s"/></Relationships>'
                   % (PKG_REL, T_DOC, workbook_part))
        z.writestr((folder + "/" if folder else "") + "_rels/" + base + ".rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="%s">%s'
                   '</Relationships>' % (PKG_REL, "".join(
                       '<Relationship Id="%s" Type="%s" Target="%s"/>' % r
                       for r in rels_of_workbook)))
        for part, text in parts.items():
            z.writestr(part, text)


def workbook_xml(ns, prefix, sheets):
    p = prefix + ":" if prefix else ""
    decl = ' xmlns%s="%s"' % (":" + prefix if prefix else "", ns)
    return ('<?xml version="1.0" encoding="UTF-8"?><%sworkbook%s xmlns:rel="%s"><%ssheets>%s'
            '</%ssheets></%sworkbook>' % (p, decl, REL, p, "".join(
                '<%ssheet name="%s" sheetId="%d" rel:id="%s"/>' % (p, n, i, r)
                for n, i, r in sheets), p, p))


def oddities():
    # Prefixed namespace "x:", absolute sheet target, no shared-string table,
    # inline strings with rich runs and a phonetic guide, rows and cells
    # without "r", cells of a row in reverse order, rows out of order,
    # booleans, an error, a formula with a text result, an escaped control
    # character, a number with an exponent.
    sheet = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<x:worksheet xmlns:x="%s"><x:sheetData>'
        '<x:row><x:c t="inlineStr"><x:is><x:t>Nome</x:t></x:is></x:c>'
        '<x:c t="inlineStr"><x:is><x:t>Nord</x:t></x:is></x:c></x:row>'
        '<x:row r="3"><x:c r="C3"><x:v>3.5</x:v></x:c><x:c r="A3" t="inlineStr"><x:is>'
        '<x:r><x:t>P</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t>3</x:t></x:r>'
        '<x:rPh sb="0" eb="1"><x:t>ZZ</x:t></x:rPh></x:is></x:c>'
        '<x:c r="B3" t="b"><x:v>1</x:v></x:c></x:row>'
        '<x:row r="2"><x:c t="str"><x:f>"P"&amp;"2"</x:f><x:v>P2</x:v></x:c>'
        '<x:c><x:v>1.25E+3</x:v></x:c><x:c t="e"><x:v>#DIV/0!</x:v></x:c>'
        '<x:c s="1"/><x:c t="inlineStr"><x:is><x:t>a_x000D_b</x:t></x:is></x:c></x:row>'
        '<x:row r="4"><x:c><x:f>B2*2</x:f><x:v>2500</x:v></x:c><x:c/><x:c t="b"><x:v>0</x:v></x:c>'
        '</x:row>'
        '</x:sheetData></x:worksheet>' % MAIN)
    package("oddities.xlsx", "xl/workbook.xml",
            {"xl/workbook.xml": workbook_xml(MAIN, "x", [("Uno", 1, "rId7")]),
             "xl/worksheets/foglio.xml": sheet},
            [("rId7", T_SHEET, "/xl/worksheets/foglio.xml")])


def shared_rich():
    # Workbook part in another folder, sheet target relative with "..", the
    # strict namespace, shared strings with rich runs and a phonetic guide,
    # the first sheet of <sheets> stored in the second file.
    sst = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s" count="3" uniqueCount="3">'
           '<si><t>Nome</t></si>'
           '<si><r><t>Pun</t></r><r><rPr><i/></rPr><t xml:space="preserve">to 1</t></r>'
           '<rPh sb="0" eb="1"><t>X</t></rPh></si>'
           '<si><t>087</t></si></sst>' % STRICT)
    first = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>'
             '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
             '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="s"><v>2</v></c>'
             '<c r="AA2"><v>-0.5</v></c></row>'
             '</sheetData></worksheet>' % STRICT)
    other = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>'
             '<row r="1"><c r="A1"><v>99</v></c></row></sheetData></worksheet>' % STRICT)
    package("shared_rich.xlsx", "book/wb.xml",
            {"book/wb.xml": workbook_xml(STRICT, "", [("Primo", 2, "rB"), ("Secondo", 1, "rA")]),
             "sheets/s1.xml": other, "sheets/s2.xml": first, "book/strings.xml": sst},
            [("rA", T_SHEET, "../sheets/s1.xml"), ("rB", T_SHEET, "../sheets/s2.xml"),
             ("rS", T_SST, "strings.xml")])


def broken():
    sheet_ok = ('<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
                '</sheetData></worksheet>' % MAIN)
    # No sheet at all.
    package("no_sheet.xlsx", "xl/workbook.xml",
            {"xl/workbook.xml": workbook_xml(MAIN, "", [])}, [])
    # A sheet whose XML ends in the middle of a row.
    package("bad_xml.xlsx", "xl/workbook.xml",
            {"xl/workbook.xml": workbook_xml(MAIN, "", [("A", 1, "r1")]),
             "xl/worksheets/sheet1.xml": sheet_ok[:60]},
            [("r1", T_SHEET, "worksheets/sheet1.xml")])
    # A shared string index past the end of a table of one string.
    package("bad_shared_index.xlsx", "xl/workbook.xml",
            {"xl/workbook.xml": workbook_xml(MAIN, "", [("A", 1, "r1")]),
             "xl/sharedStrings.xml": '<sst xmlns="%s"><si><t>a</t></si></sst>' % MAIN,
             "xl/worksheets/sheet1.xml":
                 '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" t="s"><v>5</v></c>'
                 '</row></sheetData></worksheet>' % MAIN},
            [("r1", T_SHEET, "worksheets/sheet1.xml"), ("r2", T_SST, "sharedStrings.xml")])
    # A number cell that is no number (a decimal comma inside the XML).
    package("comma_number.xlsx", "xl/workbook.xml",
            {"xl/workbook.xml": workbook_xml(MAIN, "", [("A", 1, "r1")]),
             "xl/worksheets/sheet1.xml":
                 '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1"><v>4512345,678</v></c>'
                 '</row></sheetData></worksheet>' % MAIN},
            [("r1", T_SHEET, "worksheets/sheet1.xml")])


def huge_part():
    # A sheet part whose size, as the archive states it (local header and
    # central directory), is 768 MB: more than a reader takes from one
    # workbook, refused before it is inflated.
    sheet = ('<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
             '</sheetData></worksheet>' % MAIN)
    name = "xl/worksheets/sheet1.xml"
    package("huge_part.xlsx", "xl/workbook.xml",
            {"xl/workbook.xml": workbook_xml(MAIN, "", [("A", 1, "r1")]), name: sheet},
            [("r1", T_SHEET, "worksheets/sheet1.xml")])
    import struct
    data = bytearray(open("huge_part.xlsx", "rb").read())
    for sig, size_at, name_at in ((b"PK\x03\x04", 22, 30), (b"PK\x01\x02", 24, 46)):
        at = data.find(sig)
        while data[at + name_at:at + name_at + len(name)] != name.encode():
            at = data.find(sig, at + 4)
        data[at + size_at:at + size_at + 4] = struct.pack("<I", 768 << 20)
    open("huge_part.xlsx", "wb").write(bytes(data))


def formulas_xls():
    # A legacy workbook whose first sheet holds formula cells with each kind
    # of stored result (number, text in a STRING record split by a CONTINUE
    # record, boolean, error, empty text) beside a plain NUMBER cell. The
    # stream is under 4096 bytes, so it lives in the compound file's mini
    # stream.
    import struct

    def rec(kind, body):
        return struct.pack("<HH", kind, len(body)) + body

    def formula(row, col, value8):
        # rw, col, ixfe, result, flags, chn, cce = 3, ptgInt 1
        return rec(0x0006, struct.pack("<HHH", row, col, 15) + value8 +
                   struct.pack("<HIH", 0, 0, 3) + b"\x1e\x01\x00")

    special = lambda kind, byte: struct.pack("<BBBBBBH", kind, 0, byte, 0, 0, 0, 0xFFFF)
    bof = lambda dt: rec(0x0809, struct.pack("<HHHHII", 0x0600, dt, 0x0DBB, 0x07CC, 0x41, 6))
    font = rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + b"\x05\x00Arial")
    xf = lambda style: rec(0x00E0, struct.pack("<HHHHHIIH", 0, 0, 0xFFF5 if style else 1, 0x20, 0, 0, 0, 0x20C0))
    globals_ = bof(5) + rec(0x0042, struct.pack("<H", 1200)) + font * 5
    globals_ += b"".join(xf(i < 15) for i in range(16))
    boundsheet = lambda pos, name: rec(0x0085, struct.pack("<IBBBB", pos, 0, 0, len(name), 0) + name)
    size = len(globals_) + len(boundsheet(0, b"Formule")) + 4
    globals_ += boundsheet(size, b"Formule") + rec(0x000A, b"")
    sheet = bof(0x10) + rec(0x0200, struct.pack("<IIHHH", 0, 1, 0, 6, 0))
    sheet += rec(0x0203, struct.pack("<HHHd", 0, 0, 15, 4512345.678))
    sheet += formula(0, 1, struct.pack("<d", 2.5))
    sheet += formula(0, 2, special(0, 0))
    sheet += rec(0x0207, struct.pack("<HB", 9, 0) + b"testo")       # 5 of 9 characters,
    sheet += rec(0x003C, b"\x01" + "€ là".encode("utf-16-le"))      # the rest in UTF-16
    sheet += formula(0, 3, special(1, 1))
    sheet += formula(0, 4, special(2, 0x07))
    sheet += formula(0, 5, special(3, 0))
    sheet += rec(0x000A, b"")
    stream = globals_ + sheet
    assert len(stream) < 4096

    # Compound file: sector 0 mini FAT, 1 directory, 2.. mini stream, then FAT.
    mini = stream + b"\0" * (-len(stream) % 64)
    nmini = len(mini) // 64
    mini_sectors = (len(mini) + 511) // 512
    fat_sector = 2 + mini_sectors
    minifat = b"".join(struct.pack("<I", i + 1 if i + 1 < nmini else 0xFFFFFFFE) for i in range(nmini))
    minifat += b"\xff" * (512 - len(minifat))

    def entry(name, kind, child, start, size):
        n = name.encode("utf-16-le") + b"\0\0" if name else b""
        return (n + b"\0" * (64 - len(n)) + struct.pack("<HBB", len(n), kind, 1) +
                struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child) + b"\0" * 36 +
                struct.pack("<III", start, size, 0))

    directory = (entry("Root Entry", 5, 1, 2, len(mini)) + entry("Workbook", 2, 0xFFFFFFFF, 0, len(stream)) +
                 entry("", 0, 0xFFFFFFFF, 0, 0) * 2)
    fat = [0xFFFFFFFE, 0xFFFFFFFE]
    fat += [2 + i + 1 if i + 1 < mini_sectors else 0xFFFFFFFE for i in range(mini_sectors)]
    fat += [0xFFFFFFFD]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    header = (b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 16 +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6 +
              struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 0, 1, 0xFFFFFFFE, 0) +
              struct.pack("<I", fat_sector) + b"\xff" * 4 * 108)
    with open("formulas.xls", "wb") as out:
        out.write(header + minifat + directory + mini + b"\0" * (-len(mini) % 512) +
                  b"".join(struct.pack("<I", v) for v in fat))


if __name__ == "__main__":
    fods()
    oddities()
    shared_rich()
    broken()
    huge_part()
    formulas_xls()
