#!/usr/bin/env bash
# Regenerates the document fixtures in tests/fixtures/docs from the sources in
# tests/fixtures/docs/src: real DOCX and PDF files made by LibreOffice
# (headless, private profile) and pandoc, crafted files for the error paths,
# and the plain-text views of independent tools (pdftotext, LibreOffice's and
# pandoc's text export) that the tests compare against. The outputs are
# committed; tests never run this script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/fixtures/docs"
src="$out/src"
work=$(mktemp -d /tmp/ordavix-fixtures.XXXXXX)
trap 'rm -rf "$work"' EXIT
profile="file://$work/profile"

soffice_convert() {  # FORMAT FILE OUTDIR
  soffice -env:UserInstallation="$profile" --headless --norestore \
    --convert-to "$1" --outdir "$3" "$2" >/dev/null 2>&1
}

# Crafted files and the image-bearing source (Python with Debian's interpreter).
/usr/bin/python3 - "$src" "$work" "$out" <<'PY'
import base64, struct, sys, zipfile, zlib
src, work, out = sys.argv[1:4]

def png(rgb, size=8):
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(rgb) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

text = open(f"{src}/letter.fodt", encoding="utf-8").read()
text = text.replace("@PNG1@", base64.b64encode(png((200, 30, 30))).decode())
text = text.replace("@PNG2@", base64.b64encode(png((30, 30, 200))).decode())
open(f"{work}/letter.fodt", "w", encoding="utf-8").write(text)

def package(name, entries):
    with zipfile.ZipFile(f"{out}/{name}", "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in entries:  # fixed dates keep regenerated files identical
            z.writestr(zipfile.ZipInfo(n, date_time=(2024, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)

CT = b'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
package("crafted-empty-package.docx", [])
package("crafted-missing-body.docx", [("[Content_Types].xml", CT), ("word/styles.xml", f"<w:styles {W}/>")])
package("crafted-cp1252.docx", [("[Content_Types].xml", CT), ("word/document.xml",
        f'<?xml version="1.0" encoding="windows-1252"?><w:document {W}><w:body><w:p><w:r><w:t>Gr\xfc\xdfe</w:t></w:r></w:p></w:body></w:document>'.encode("latin-1"))])
package("crafted-entity-decl.docx", [("[Content_Types].xml", CT), ("word/document.xml",
        f'<?xml version="1.0"?><!DOCTYPE d [<!ENTITY x "boom">]><w:document {W}><w:body><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>')])
open(f"{out}/crafted-zero-bytes.docx", "wb").close()

def pdf(name, objects):
    """objects: list of bytes, object i+1; object 1 is the catalog."""
    data = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        data += b"%010d 00000 n \n" % o
    data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    open(f"{out}/{name}", "wb").write(data)

def stream(content, extra=b""):
    return b"<< /Length %d %s>>\nstream\n" % (len(content), extra) + content + b"\nendstream"

def pages_pdf(name, contents, fonts=b"", damaged=()):
    """One page per content stream; pages listed in `damaged` get a broken stream."""
    n = len(contents)
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    font_obj = b"<< " + fonts + b" >>"
    objs.append(font_obj)  # 3: font resources
    for i, c in enumerate(contents):
        page_no = len(objs) + 1
        kids.append(b"%d 0 R" % page_no)
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font 3 0 R >> /Contents %d 0 R >>" % (page_no + 1))
        if i in damaged:
            objs.append(stream(b"x\x9c\x00\x01garbage-not-deflate", b"/Filter /FlateDecode "))
        else:
            objs.append(stream(c))
    objs[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % n
    if n == 0:
        objs = objs[:3]
    pdf(name, objs)

# Standard Type 1 fonts, not embedded: WinAnsiEncoding, the font's own
# StandardEncoding, and a /Differences table.
HELV = b"/F1 4 0 R /F2 5 0 R /F3 6 0 R"
def type1_pdf():
    content = (b"BT /F1 12 Tf 72 760 Td (Stra\xdfe in K\xf6ln) Tj 0 -16 Td (caf\xe9 \x84quoted\x93) Tj ET\n"
               b"BT /F2 12 Tf 72 720 Td 14 TL (l\x27avocat) Tj T* (a) Tj [(b) -250 (c)] TJ (d) \x27 1 2 (e) \" ET\n"
               b"BT /F3 12 Tf 72 660 Td <80 81 82> Tj ET")
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << " + HELV + b" >> >> /Contents 7 0 R >>",
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [128 /adieresis /quoteright /uni20AC] >> >>",
            stream(content)]
    pdf("type1-standard-fonts.pdf", objs)
type1_pdf()

# A composite font (Identity-H, two-byte codes) decoded only by its ToUnicode
# map, with a surrogate pair and a ligature, and text inside a form XObject.
def identity_pdf():
    cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            b"/CMapName /Test-UCS def /CMapType 2 def\n"
            b"1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
            b"3 beginbfchar <0001> <005A> <0002> <00FC> <0005> <D83DDE00> endbfchar\n"
            b"2 beginbfrange <0003> <0004> <0072> <0006> <0007> [<00660069> <2019>] endbfrange\n"
            b"endcmap CMapName currentdict /CMap defineresource pop end end")
    content = (b"BT /F1 12 Tf 72 760 Td <000100020003000400050006> Tj ET\n"
               b"q /X1 Do Q\n"
               b"BT /F1 12 Tf 72 700 Td [<0001> -300 <0007>] TJ ET")
    form = b"BT /F2 12 Tf 72 730 Td (Formular) Tj ET"
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> /XObject << /X1 8 0 R >> >> /Contents 7 0 R >>",
            b"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts [5 0 R] /ToUnicode 6 0 R >>",
            b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity >>",
            stream(cmap),
            stream(content),
            stream(form, b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /Font << /F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> ")]
    pdf("crafted-identity-h.pdf", objs)
identity_pdf()

pages_pdf("crafted-zero-pages.pdf", [])
FONT = b"/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
pages_pdf("crafted-damaged-page.pdf",
          [b"BT /F1 12 Tf 72 760 Td (Seite %d) Tj ET" % (i + 1) for i in range(10)], FONT, damaged={3})
pdf("crafted-page-loop.pdf", [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [2 0 R] /Count 1 >>"])
open(f"{out}/crafted-not-a-pdf.pdf", "wb").write(b"PK\x03\x04 this is no PDF")
pages_pdf("crafted-scan.pdf", [b"q 100 0 0 100 0 0 cm Q" for _ in range(3)], FONT)
PY

# Real documents.
soffice_convert docx "$work/letter.fodt" "$work"
soffice_convert pdf "$work/letter.fodt" "$work"
soffice_convert pdf "$src/pages.fodt" "$work"
pandoc -f markdown -t docx -o "$work/pandoc.docx" "$src/pandoc.md"
cp "$work/letter.docx" "$out/lo-letter.docx"
cp "$work/letter.pdf" "$out/lo-letter-truetype.pdf"
cp "$work/pages.pdf" "$out/lo-pages-blank.pdf"
cp "$work/pandoc.docx" "$out/pandoc-note.docx"

# Independent text views.
for f in lo-letter-truetype lo-pages-blank type1-standard-fonts crafted-identity-h; do
  pdftotext -raw -enc UTF-8 "$out/$f.pdf" "$out/$f.pdftotext.txt"
done
for f in lo-letter pandoc-note; do
  soffice_convert "txt:Text (encoded):UTF8,LF,,," "$out/$f.docx" "$work"
  cp "$work/$f.txt" "$out/$f.lo.txt"
  pandoc -f docx -t plain --wrap=none -o "$out/$f.pandoc.txt" "$out/$f.docx"
done
echo "fixtures written to $out"
