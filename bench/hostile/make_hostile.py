#!/usr/bin/python3
"""Writes the hostile document set: small PDF and DOCX files crafted to make a
reader run long or allocate much (compressed bombs, shared maps, forms drawn
millions of times, exponential page trees, huge XML tokens, zip entries that
share one stream).

    /usr/bin/python3 bench/hostile/make_hostile.py OUTDIR [--small]

--small writes the same shapes at sizes that still pass every limit's edge
but build in well under a second (for tests and the fuzz seeds).
Every file is a few MB at most; none is committed.
"""
import os
import struct
import sys
import zlib


# ---------------------------------------------------------------- PDF

def pdf(objects, root=1):
    """A PDF from a list of object bodies (bytes); object i+1 is objects[i]."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, root, xref)
    return bytes(out)


def stream(data, extra=b"", compress=True):
    if compress:
        data = deflate(data)
        extra += b" /Filter /FlateDecode"
    return b"<< /Length %d%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


def deflate(data):
    return zlib.compress(data, 9)


def deflate_repeated(chunk, times):
    """Deflates chunk * times without holding the whole input."""
    c = zlib.compressobj(9)
    out = [c.compress(chunk) for _ in range(times)]
    out.append(c.flush())
    return b"".join(out)


def compressed_stream(raw_deflated, extra=b""):
    return b"<< /Length %d /Filter /FlateDecode%s >>\nstream\n" % (
        len(raw_deflated), extra) + raw_deflated + b"\nendstream"


FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def one_page(content_obj, resources=b"<< /Font << /F1 4 0 R >> >>", extra=()):
    """Catalog, pages, page, font, content, then extra objects (7, 8, ...)."""
    return [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources %s /Contents 5 0 R >>"
        % resources,
        FONT,
        content_obj,
        b"<< >>",
    ] + list(extra)


def zeros_bomb(gib_eighths):
    """A page whose content inflates to gib_eighths * 128 MiB of zero bytes."""
    data = deflate_repeated(b"\0" * (1 << 20), 128 * gib_eighths)
    return pdf(one_page(compressed_stream(data)))


def many_fat_pages(pages, mib_each):
    """Pages each under the page limit, together over the document's."""
    text = b"BT /F1 12 Tf (x) Tj ET\n"
    content = deflate_repeated(b"\n" * (1 << 20), mib_each) if mib_each else b""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", None, FONT]
    kids = []
    for _ in range(pages):
        page = len(objs) + 1
        objs.append(b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> "
                    b"/Contents [%d 0 R %d 0 R] >>" % (page + 1, page + 2))
        objs.append(compressed_stream(content) if mib_each else stream(b""))
        objs.append(stream(text))
        kids.append(b"%d 0 R" % page)
    objs[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), pages)
    return pdf(objs)


def cmap(entries):
    """A ToUnicode CMap of `entries` entries (two-byte codes): ranges of 100
    codes, each with an array of 100 destinations."""
    lines = [b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
             b"1 begincodespacerange <0000> <FFFF> endcodespacerange"]
    code = 0
    while code < entries:
        n = min(100, entries - code)
        lo = code % 65500
        dests = b" ".join(b"<%04X>" % (0x4E00 + (c % 0x5000)) for c in range(code, code + n))
        lines.append(b"1 beginbfrange <%04X> <%04X> [%s] endbfrange" % (lo, lo + n - 1, dests))
        code += n
    lines.append(b"endcmap CMapName currentdict /CMap defineresource pop end end")
    return b"\n".join(lines)


def shared_tounicode(fonts, entries):
    """One large ToUnicode map shared by many fonts, each used on the page."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", None, None, None]
    objs[4] = stream(cmap(entries))  # object 5: the shared map
    names = []
    content = [b"BT"]
    for i in range(fonts):
        num = len(objs) + 1
        objs.append(b"<< /Type /Font /Subtype /Type0 /BaseFont /F%d /Encoding /Identity-H "
                    b"/ToUnicode 5 0 R /DescendantFonts [] >>" % i)
        names.append(b"/F%d %d 0 R" % (i, num))
        content.append(b"/F%d 12 Tf <0001> Tj" % i)
    content.append(b"ET")
    objs[2] = (b"<< /Type /Page /Parent 2 0 R /Resources << /Font << %s >> >> /Contents 4 0 R >>"
               % b" ".join(names))
    objs[3] = stream(b"\n".join(content))
    return pdf(objs)


def distinct_tounicode(maps, entries):
    """Many distinct maps, each under the per-map limit, together over the document's."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", None, None]
    data = stream(cmap(entries))
    names = []
    content = [b"BT"]
    for i in range(maps):
        font = len(objs) + 1
        objs.append(b"<< /Type /Font /Subtype /Type0 /BaseFont /F%d /Encoding /Identity-H "
                    b"/ToUnicode %d 0 R /DescendantFonts [] >>" % (i, font + 1))
        objs.append(data)
        names.append(b"/F%d %d 0 R" % (i, font))
        content.append(b"/F%d 12 Tf <0001> Tj" % i)
    content.append(b"ET")
    objs[2] = (b"<< /Type /Page /Parent 2 0 R /Resources << /Font << %s >> >> /Contents 4 0 R >>"
               % b" ".join(names))
    objs[3] = stream(b"\n".join(content))
    return pdf(objs)


def empty_form_draws(draws):
    """An empty form XObject drawn `draws` times."""
    content = deflate_repeated(b"/X Do\n", draws)
    form = stream(b"", b" /Type /XObject /Subtype /Form /BBox [0 0 1 1]", compress=False)
    return pdf(one_page(compressed_stream(content),
                        b"<< /Font << /F1 4 0 R >> /XObject << /X 7 0 R >> >>", [form]))


def nested_forms(depth, fanout):
    """Form i draws form i+1 `fanout` times: fanout ** depth draws in all."""
    extra = []
    first = 7
    for i in range(depth):
        body = b"/N Do\n" * fanout if i + 1 < depth else b"BT /F1 12 Tf (leaf) Tj ET"
        res = b" /Resources << /Font << /F1 4 0 R >> /XObject << /N %d 0 R >> >>" % (first + i + 1)
        extra.append(stream(body, b" /Type /XObject /Subtype /Form /BBox [0 0 1 1]" + res))
    return pdf(one_page(stream(b"/N Do\n" * fanout),
                        b"<< /Font << /F1 4 0 R >> /XObject << /N %d 0 R >> >>" % first, extra))


def many_operands(count):
    return pdf(one_page(compressed_stream(deflate_repeated(b"1 ", count) + b"")))


def operands_then(count, op):
    c = zlib.compressobj(9)
    data = b"".join(c.compress(b"1 ") for _ in range(count)) + c.compress(op) + c.flush()
    return pdf(one_page(compressed_stream(data)))


def deep_arrays(depth):
    data = b"[" * depth + b"(x)" + b"]" * depth + b" TJ\n"
    return pdf(one_page(stream(b"BT /F1 12 Tf " + data + b"ET")))


def page_tree_dag(fanout, levels):
    """An intermediate node referenced `fanout` times per level: fanout ** levels page references."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    for level in range(levels):
        num = len(objs) + 1
        kid = num + 1
        objs.append(b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
            b" ".join([b"%d 0 R" % kid] * fanout), fanout ** (levels - level)))
    page = len(objs) + 1
    objs.append(b"<< /Type /Page /MediaBox [0 0 10 10] /Resources << /Font << /F1 %d 0 R >> >> "
                b"/Contents %d 0 R >>" % (page + 1, page + 2))
    objs.append(FONT)
    objs.append(stream(b"BT /F1 12 Tf (p) Tj ET"))
    return pdf(objs)


def flat_pages(count):
    """`count` references to one page in one Kids array."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join([b"3 0 R"] * count), count),
            b"<< /Type /Page /MediaBox [0 0 10 10] /Resources << /Font << /F1 4 0 R >> >> "
            b"/Contents 5 0 R >>",
            FONT, stream(b"BT /F1 12 Tf (p) Tj ET")]
    return pdf(objs)


# ---------------------------------------------------------------- DOCX

CONTENT_TYPES = (b'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org'
                 b'/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
                 b'<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                 b'officedocument.wordprocessingml.document.main+xml"/></Types>')
W = b'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def body(paragraphs_xml):
    return (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document ' + W +
            b'><w:body>' + paragraphs_xml + b'</w:body></w:document>')


class Zip:
    """A minimal zip writer that can also add directory records pointing at
    data written for another entry."""

    def __init__(self):
        self.out = bytearray()
        self.records = []

    def add(self, name, data, *, deflated=True, declared=None):
        raw = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = raw.compress(data) + raw.flush() if deflated else data
        return self.add_packed(name, packed, zlib.crc32(data), len(data) if declared is None else declared,
                               deflated)

    def add_packed(self, name, packed, crc, size, deflated=True):
        offset = len(self.out)
        method = 8 if deflated else 0
        self.out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0x21, crc,
                                len(packed), size, len(name), 0) + name + packed
        rec = (name, offset, method, crc, len(packed), size)
        self.records.append(rec)
        return rec

    def point(self, name, rec):
        """A directory record named `name` for the data of `rec` (same name length)."""
        assert len(name) == len(rec[0])
        self.records.append((name,) + rec[1:])

    def bytes(self):
        cd = bytearray()
        for name, offset, method, crc, csize, size in self.records:
            cd += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0x21, crc, csize,
                              size, len(name), 0, 0, 0, 0, 0, offset) + name
        start = len(self.out)
        end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(self.records), len(self.records), len(cd),
                          start, 0)
        return bytes(self.out + cd + end)


def huge_attribute(mib):
    z = Zip()
    z.add(b"[Content_Types].xml", CONTENT_TYPES)
    value = b"a" * (mib << 20)
    z.add(b"word/document.xml", body(b'<w:p w:rsidR="' + value + b'"><w:r><w:t>Hello</w:t></w:r></w:p>'))
    return z.bytes()


def huge_text(mib):
    z = Zip()
    z.add(b"[Content_Types].xml", CONTENT_TYPES)
    z.add(b"word/document.xml", body(b"<w:p><w:r><w:t>" + b"word " * ((mib << 20) // 5) + b"</w:t></w:r></w:p>"))
    return z.bytes()


def shared_stream(entries, mib):
    """`entries` directory records share one stream of `mib` MiB while declaring 0 bytes."""
    z = Zip()
    z.add(b"[Content_Types].xml", CONTENT_TYPES)
    z.add(b"word/document.xml", body(b'<w:p><w:r><w:t>Hello</w:t></w:r></w:p>'))
    raw = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = b"".join(raw.compress(b"\0" * (1 << 20)) for _ in range(mib)) + raw.flush()
    first = z.add_packed(b"word/media/image0000.png", packed, 0, 0)
    for i in range(1, entries):
        z.point(b"word/media/image%04d.png" % i, first)
    return z.bytes()


def understated_entry(mib):
    """One entry whose stream inflates to `mib` MiB while it declares 1 KiB."""
    z = Zip()
    z.add(b"[Content_Types].xml", CONTENT_TYPES)
    z.add(b"word/document.xml", body(b'<w:p><w:r><w:t>Hello</w:t></w:r></w:p>'))
    raw = zlib.compressobj(9, zlib.DEFLATED, -15)
    data_crc = 0
    chunks = []
    for _ in range(mib):
        chunks.append(raw.compress(b"\0" * (1 << 20)))
        data_crc = zlib.crc32(b"\0" * (1 << 20), data_crc)
    chunks.append(raw.flush())
    z.add_packed(b"word/media/blob.bin", b"".join(chunks), data_crc, 1024)
    return z.bytes()


# ---------------------------------------------------------------- the set

def hostile_set(small):
    s = small
    return {
        # PDF
        "pdf-zeros-bomb.pdf": lambda: zeros_bomb(1 if s else 24),               # 128 MiB / 3 GiB of zeros
        "pdf-fat-pages.pdf": lambda: many_fat_pages(6, 1 if s else 95),         # 6 x 95 MiB: over 512 MiB
        "pdf-shared-tounicode.pdf": lambda: shared_tounicode(300, 2000 if s else 900_000),
        "pdf-distinct-tounicode.pdf": lambda: distinct_tounicode(5 if s else 6, 2000 if s else 900_000),
        "pdf-empty-form-draws.pdf": lambda: empty_form_draws(100_000 if s else 10_000_000),
        "pdf-nested-forms.pdf": lambda: nested_forms(4 if s else 12, 10),
        "pdf-many-operands.pdf": lambda: operands_then(200_000 if s else 10_000_000, b"Tj"),
        "pdf-deep-arrays.pdf": lambda: deep_arrays(1000 if s else 1_000_000),
        "pdf-page-dag.pdf": lambda: page_tree_dag(10, 3 if s else 8),
        "pdf-flat-pages.pdf": lambda: flat_pages(1000 if s else 200_000),
        # DOCX
        "docx-huge-attribute.docx": lambda: huge_attribute(4 if s else 90),
        "docx-huge-text.docx": lambda: huge_text(4 if s else 80),
        "docx-shared-stream.docx": lambda: shared_stream(20 if s else 998, 1 if s else 99),
        "docx-understated-entry.docx": lambda: understated_entry(2 if s else 99),
    }


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    small = "--small" in sys.argv[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    outdir = args[0]
    os.makedirs(outdir, exist_ok=True)
    for name, make in hostile_set(small).items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
