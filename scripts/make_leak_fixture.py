#!/usr/bin/env python3
"""Builds tests/fixtures/docs/lo-leaks.docx, the DOCX that carries one person's
name, IBAN and e-mail address in every place a real office document keeps
them besides its body text.

LibreOffice (headless, private profile) writes the document from
tests/fixtures/docs/src/leaks.fodt: body, header, footer, footnote, comment,
bookmark and cross-reference, document variable field, picture name and
description, text box, links, document properties. The places LibreOffice does
not write itself are then added to its package, as Word writes them: picture
titles, a link tooltip, a content control, a simple field, a link to the
bookmark, an embedded object with its preview picture, a chart with its
embedded workbook, SmartArt data, a glossary, custom XML data, document
variables, an attached template, further link targets (UNC, Windows path,
percent-encoded, stray white space in TargetMode), more properties, a
thumbnail, and text metadata in the pictures (PNG tEXt/iTXt/zTXt, JPEG comment,
Exif and XMP). The output is committed; tests never run this script.

Usage: python3 scripts/make_leak_fixture.py
"""
import base64
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

NAME = "Anna Meier"
IBAN = "CH93 0076 2011 6238 5295 7"
MAIL = "anna.meier@example.ch"
ALL = f"{NAME}, {IBAN}, {MAIL}"

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "tests/fixtures/docs/src/leaks.fodt")
OUT = os.path.join(ROOT, "tests/fixtures/docs/lo-leaks.docx")

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def png(text_chunks):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"\xcc\x00\x00" * 4 for _ in range(4))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0))
    for kind, data in text_chunks:
        out += chunk(kind, data)
    return out + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def jpeg():
    """An 8x8 grey baseline JPEG with its text metadata: one block whose DC
    difference and AC coefficients are all zero, under one-code Huffman tables."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data

    xmp = (f'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
           f'<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" dc:creator="{NAME}" dc:rights="{MAIL}"/>'
           f'</rdf:RDF></x:xmpmeta>').encode()
    out = b"\xff\xd8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xE1, b"Exif\x00\x00" + f"Artist {NAME} Copyright {IBAN}".encode())
    out += segment(0xE1, b"http://ns.adobe.com/xap/1.0/\x00" + xmp)
    out += segment(0xFE, f"Foto von {ALL}".encode())
    out += segment(0xDB, b"\x00" + b"\x01" * 64)
    out += segment(0xC0, b"\x08\x00\x08\x00\x08\x01\x01\x11\x00")
    one_code = b"\x01" + b"\x00" * 15 + b"\x00"  # one code of length 1, for symbol 0
    out += segment(0xC4, b"\x00" + one_code)  # DC table 0
    out += segment(0xC4, b"\x10" + one_code)  # AC table 0 (symbol 0 = end of block)
    out += segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    return out + b"\x3f\xff\xd9"


def libreoffice_docx(work):
    pic = png([])
    fodt = open(SRC, encoding="utf-8").read().replace("@PNG@", base64.b64encode(pic).decode())
    src = os.path.join(work, "leaks.fodt")
    open(src, "w", encoding="utf-8").write(fodt)
    subprocess.run(["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless", "--norestore",
                    "--convert-to", "docx:MS Word 2007 XML", "--outdir", work, src],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with zipfile.ZipFile(os.path.join(work, "leaks.docx")) as z:
        return [(i.filename, z.read(i)) for i in z.infolist()]


def insert_before(text, marker, addition):
    at = text.index(marker)
    return text[:at] + addition + text[at:]


def add_relationships(rels, items):
    tags = "".join(
        f'<Relationship Id="{i}" Type="{t}" Target="{target}"' + (f' TargetMode="{mode}"' if mode else "") + "/>"
        for i, t, target, mode in items)
    return insert_before(rels, "</Relationships>", tags)


def document(xml):
    xml = xml.replace('<pic:cNvPr id="1" name="Foto Anna Meier" descr=',
                      f'<pic:cNvPr id="1" name="Foto Anna Meier" title="{ALL}" descr=')
    xml = xml.replace('<wp:docPr id="1" name="Foto Anna Meier" descr=',
                      f'<wp:docPr id="1" name="Foto Anna Meier" title="{ALL}" descr=')
    xml = xml.replace('<w:hyperlink r:id="rId2">', f'<w:hyperlink r:id="rId2" w:tooltip="{ALL}">')
    a = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
    paragraphs = (
        # content control
        f'<w:p><w:sdt><w:sdtPr><w:alias w:val="{NAME}"/><w:tag w:val="{MAIL}"/><w:id w:val="7"/></w:sdtPr>'
        '<w:sdtContent><w:r><w:t>Kontrolle</w:t></w:r></w:sdtContent></w:sdt></w:p>'
        # simple field, link to the bookmark
        f'<w:p><w:fldSimple w:instr=" MERGEFIELD Anna_Meier \\* MERGEFORMAT "><w:r><w:t>Serienfeld</w:t></w:r>'
        '</w:fldSimple><w:r><w:t xml:space="preserve"> </w:t></w:r>'
        '<w:hyperlink w:anchor="Anna_Meier"><w:r><w:t>Sprung</w:t></w:r></w:hyperlink></w:p>'
        # embedded object with its preview picture
        '<w:p><w:r><w:object w:dxaOrig="400" w:dyaOrig="400">'
        '<v:shape id="ole1" style="width:20pt;height:20pt" o:ole="">'
        f'<v:imagedata r:id="rIdOlePreview" o:title="{NAME}"/></v:shape>'
        '<o:OLEObject Type="Embed" ProgID="Package" ShapeID="ole1" DrawAspect="Content" ObjectID="_1" r:id="rIdOle"/>'
        '</w:object></w:r></w:p>'
        # a second picture: a JPEG with text metadata
        '<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="180000" cy="180000"/>'
        '<wp:docPr id="20" name="Bild 2" descr="Passfoto"/>'
        f'<a:graphic {a}><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
        '<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:nvPicPr>'
        '<pic:cNvPr id="20" name="Bild 2"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdJpeg"/>'
        '<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>'
        '<a:ext cx="180000" cy="180000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
        '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>'
        # a chart with its embedded workbook
        '<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="1800000" cy="1000000"/>'
        f'<wp:docPr id="21" name="Diagramm {NAME}" descr="{ALL}"/>'
        f'<a:graphic {a}><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
        '<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rIdChart"/>'
        '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>')
    return insert_before(xml, "<w:sectPr>", paragraphs)


CHART = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="' + REL + '">'
    '<c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Zahlungen ' + NAME + '</a:t></a:r></a:p></c:rich>'
    '</c:tx><c:overlay val="0"/></c:title><c:autoTitleDeleted val="0"/><c:plotArea><c:layout/><c:barChart>'
    '<c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/><c:ser><c:idx val="0"/>'
    '<c:order val="0"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val="1"/><c:pt idx="0">'
    '<c:v>' + MAIL + '</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strRef><c:f>Sheet1!$A$2</c:f>'
    '<c:strCache><c:ptCount val="1"/><c:pt idx="0"><c:v>' + IBAN + '</c:v></c:pt></c:strCache></c:strRef></c:cat>'
    '<c:val><c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val="1"/>'
    '<c:pt idx="0"><c:v>12500</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser><c:axId val="1"/>'
    '<c:axId val="2"/></c:barChart><c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling>'
    '<c:delete val="0"/><c:axPos val="b"/><c:crossAx val="2"/></c:catAx><c:valAx><c:axId val="2"/><c:scaling>'
    '<c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val="l"/><c:crossAx val="1"/></c:valAx>'
    '</c:plotArea><c:plotVisOnly val="1"/></c:chart><c:externalData r:id="rId1"><c:autoUpdate val="0"/>'
    '</c:externalData></c:chartSpace>')

SMARTART_DATA = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dgm:ptLst>'
    '<dgm:pt modelId="{1}" type="doc"><dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:p><a:r><a:t>Parteien</a:t>'
    '</a:r></a:p></dgm:t></dgm:pt><dgm:pt modelId="{2}"><dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:p><a:r>'
    '<a:t>' + NAME + '</a:t></a:r></a:p><a:p><a:r><a:t>' + IBAN + ', ' + MAIL + '</a:t></a:r></a:p></dgm:t></dgm:pt>'
    '</dgm:ptLst><dgm:cxnLst/></dgm:dataModel>')

SMARTART_DRAWING = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<dsp:drawing xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dsp:spTree><dsp:nvGrpSpPr>'
    '<dsp:cNvPr id="0" name=""/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/><dsp:sp modelId="{2}">'
    f'<dsp:nvSpPr><dsp:cNvPr id="1" name="Form {NAME}" descr="{ALL}"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr/>'
    '<dsp:txBody><a:bodyPr/><a:p><a:r><a:t>' + NAME + '</a:t></a:r><a:r><a:t xml:space="preserve">, ' + IBAN +
    '</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>')

GLOSSARY = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    f'<w:glossaryDocument xmlns:w="{W}"><w:docParts><w:docPart><w:docPartPr><w:name w:val="{NAME}"/>'
    f'<w:category><w:name w:val="General"/><w:gallery w:val="placeholder"/></w:category>'
    f'<w:description w:val="{MAIL}"/></w:docPartPr>'
    f'<w:docPartBody><w:p><w:r><w:t>Anna </w:t></w:r><w:r><w:t>Meier, {IBAN}, {MAIL}</w:t></w:r></w:p>'
    '</w:docPartBody></w:docPart></w:docParts></w:glossaryDocument>')

CUSTOM_XML = (f'<?xml version="1.0" encoding="UTF-8"?><mandat xmlns="urn:example:mandat"><name>{NAME}</name>'
              f'<iban>{IBAN}</iban><mail>{MAIL}</mail></mandat>')
CUSTOM_XML_PROPS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="no"?>'
    '<ds:datastoreItem ds:itemID="{6C1B3F9E-1A2B-4C3D-8E9F-0A1B2C3D4E5F}" '
    'xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml">'
    '<ds:schemaRefs><ds:schemaRef ds:uri="urn:example:mandat"/></ds:schemaRefs></ds:datastoreItem>')


def workbook():
    import io
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:  # stored: the texts stand in the bytes
        z.writestr("xl/sharedStrings.xml", f'<sst><si><t>{NAME}</t></si><si><t>{IBAN}</t></si><si><t>{MAIL}</t></si></sst>')
    return buf.getvalue()


def build(parts):
    p = dict(parts)
    order = [name for name, _ in parts]
    text = lambda name: p[name].decode("utf-8")
    put = lambda name, s: p.__setitem__(name, s.encode("utf-8"))

    def add(name, data):
        p[name] = data if isinstance(data, bytes) else data.encode("utf-8")
        order.append(name)

    put("word/document.xml", document(text("word/document.xml")))
    put("word/_rels/document.xml.rels", add_relationships(text("word/_rels/document.xml.rels"), [
        ("rIdOle", REL + "/oleObject", "embeddings/oleObject1.bin", None),
        ("rIdOlePreview", REL + "/image", "media/image2.png", None),
        ("rIdJpeg", REL + "/image", "media/image3.jpeg", None),
        ("rIdChart", REL + "/chart", "charts/chart1.xml", None),
        ("rIdDgmData", REL + "/diagramData", "diagrams/data1.xml", None),
        ("rIdDgmDrawing", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
         "diagrams/drawing1.xml", None),
        ("rIdGlossary", REL + "/glossaryDocument", "glossary/document.xml", None),
        ("rIdCustomXml", REL + "/customXml", "../customXml/item1.xml", None),
        ("rIdUnc", REL + "/hyperlink", "\\\\server\\Anna_Meier\\akte.docx", " External "),
        ("rIdWinPath", REL + "/hyperlink", "C:\\Users\\AnnaMeier\\CH9300762011623852957.pdf", "External"),
        ("rIdEncoded", REL + "/hyperlink",
         "https://example.ch/suche?iban=CH93%200076%202011%206238%205295%207&amp;mail=anna.meier%40example.ch"
         "&amp;n=Anna+Meier", "External"),
        ("rIdTel", REL + "/hyperlink", "tel:CH9300762011623852957", "External"),
    ]))
    settings = text("word/settings.xml")
    settings = settings.replace("</w:docVars>", f'<w:docVar w:name="Anna_Meier" w:val="{ALL}"/></w:docVars>')
    settings = settings.replace(f'<w:settings xmlns:w="{W}">',
                                f'<w:settings xmlns:w="{W}" xmlns:r="{REL}"><w:attachedTemplate r:id="rId1"/>')
    put("word/settings.xml", settings)
    add("word/_rels/settings.xml.rels",
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
        f'<Relationship Id="rId1" Type="{REL}/attachedTemplate" '
        'Target="file:///C:/Users/Anna%20Meier/Vorlagen/Anna_Meier.dotx" TargetMode="External"/></Relationships>')

    core = text("docProps/core.xml")
    core = insert_before(core, "</cp:coreProperties>",
                         f"<cp:category>Mandat {NAME}</cp:category><cp:contentStatus>{IBAN}</cp:contentStatus>"
                         f"<dc:identifier>{MAIL}</dc:identifier>")
    put("docProps/core.xml", core)
    app = text("docProps/app.xml")
    app = insert_before(app, "</Properties>",
                        f"<Company>{NAME} AG</Company><Manager>{NAME}</Manager>"
                        "<HyperlinkBase>https://example.ch/Anna-Meier/</HyperlinkBase>"
                        '<TitlesOfParts><vt:vector size="1" baseType="lpstr">'
                        f"<vt:lpstr>Akte {NAME}</vt:lpstr></vt:vector></TitlesOfParts>")
    put("docProps/app.xml", app)
    custom = text("docProps/custom.xml")
    custom = insert_before(custom, "</Properties>",
                           '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="5" name="Anna_Meier_Mail">'
                           f"<vt:bstr>{MAIL}</vt:bstr></property>"
                           '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="6" name="Konto">'
                           "<vt:filetime>2024-03-15T10:00:00Z</vt:filetime></property>")
    put("docProps/custom.xml", custom)
    put("_rels/.rels", add_relationships(text("_rels/.rels"), [
        ("rIdThumb", PKG_REL + "/metadata/thumbnail", "docProps/thumbnail.jpeg", None)]))

    types = text("[Content_Types].xml")
    types = insert_before(types, "</Types>",
                          '<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.oleObject"/>'
                          '<Default Extension="jpeg" ContentType="image/jpeg"/>'
                          '<Default Extension="xlsx" '
                          'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"/>'
                          '<Override PartName="/word/charts/chart1.xml" '
                          'ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>'
                          '<Override PartName="/word/diagrams/data1.xml" '
                          'ContentType="application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml"/>'
                          '<Override PartName="/word/diagrams/drawing1.xml" '
                          'ContentType="application/vnd.ms-office.drawingml.diagramDrawing+xml"/>'
                          '<Override PartName="/word/glossary/document.xml" '
                          'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml"/>'
                          '<Override PartName="/customXml/itemProps1.xml" '
                          'ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/>')
    put("[Content_Types].xml", types)

    p["word/media/image1.png"] = png([
        (b"tEXt", b"Author\x00" + NAME.encode()),
        (b"iTXt", b"XML:com.adobe.xmp\x00\x00\x00\x00\x00" + f"<x:xmpmeta>{ALL}</x:xmpmeta>".encode()),
        (b"zTXt", b"Comment\x00\x00" + zlib.compress(MAIL.encode())),
    ])
    add("word/media/image2.png", png([(b"tEXt", b"Title\x00" + NAME.encode())]))
    add("word/media/image3.jpeg", jpeg())
    add("word/embeddings/oleObject1.bin",
        b"\xd0\xcf\x11\xe0" + ALL.encode() + b"\x00" + ALL.encode("utf-16-le"))
    add("word/charts/chart1.xml", CHART)
    add("word/charts/_rels/chart1.xml.rels",
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
        f'<Relationship Id="rId1" Type="{REL}/package" Target="../embeddings/Microsoft_Excel_Sheet1.xlsx"/>'
        '</Relationships>')
    add("word/embeddings/Microsoft_Excel_Sheet1.xlsx", workbook())
    add("word/diagrams/data1.xml", SMARTART_DATA)
    add("word/diagrams/drawing1.xml", SMARTART_DRAWING)
    add("word/glossary/document.xml", GLOSSARY)
    add("customXml/item1.xml", CUSTOM_XML)
    add("customXml/itemProps1.xml", CUSTOM_XML_PROPS)
    add("customXml/_rels/item1.xml.rels",
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
        f'<Relationship Id="rId1" Type="{REL}/customXmlProps" Target="itemProps1.xml"/></Relationships>')
    add("docProps/thumbnail.jpeg", jpeg())
    return [(name, p[name]) for name in order]


def main():
    if shutil.which("soffice") is None:
        sys.exit("soffice (LibreOffice) is needed")
    work = tempfile.mkdtemp(prefix="ordavix-leak-fixture-")
    try:
        parts = build(libreoffice_docx(work))
        with zipfile.ZipFile(OUT, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in parts:
                info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, data)
        # LibreOffice must still open the result.
        subprocess.run(["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless", "--norestore",
                        "--convert-to", "txt:Text (encoded):UTF8,LF,,,", "--outdir", work, OUT],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        txt = open(os.path.join(work, "lo-leaks.txt"), encoding="utf-8-sig").read()
        if NAME not in txt:
            sys.exit("LibreOffice did not read the fixture")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(OUT)


if __name__ == "__main__":
    main()
