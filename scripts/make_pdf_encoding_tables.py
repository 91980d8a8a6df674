#!/usr/bin/python3
"""Writes internal/docs/data/pdf_glyphs.txt and pdf_encodings.txt.

pdf_glyphs.txt maps PostScript glyph names to Unicode code points (one
"name HEX" per line); it is derived by pairing the glyph-name encoding
vectors that Debian's vim-runtime ships (/usr/share/vim/vim90/print/*.ps) with Python's own
codecs of the same name, plus a few names of the standard Latin encoding
that no vector holds. pdf_encodings.txt holds the three Latin base
encodings of PDF fonts as "ENC CODE HEX" lines (codes and code points in hex).

Run: /usr/bin/python3 scripts/make_pdf_encoding_tables.py   (output is committed)
"""
import glob, os, re, sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "internal", "docs", "data")

CODECS = {"latin1": "latin-1", "cp1252": "cp1252", "mac-roman": "mac_roman",
          "cp1250": "cp1250", "cp1257": "cp1257", "cp1254": "cp1254",
          "iso-8859-2": "iso8859_2", "iso-8859-3": "iso8859_3", "iso-8859-4": "iso8859_4",
          "iso-8859-9": "iso8859_9", "iso-8859-10": "iso8859_10", "iso-8859-13": "iso8859_13",
          "iso-8859-14": "iso8859_14", "iso-8859-15": "iso8859_15"}

# Names whose vim vectors disagree with the glyph list, or that no vector holds.
FIXED = {"space": 0x20, "hyphen": 0x2D, "minus": 0x2212, "quotesingle": 0x27, "grave": 0x60,
         "fi": 0xFB01, "fl": 0xFB02, "fraction": 0x2044, "dotlessi": 0x131, "ring": 0x2DA,
         "nbspace": 0xA0, "sfthyphen": 0xAD, "currency": 0xA4, "Euro": 0x20AC, "mu": 0xB5,
         "periodcentered": 0xB7, "quoteright": 0x2019, "quoteleft": 0x2018, "ff": 0xFB00,
         "ffi": 0xFB03, "ffl": 0xFB04, "Delta": 0x2206, "Omega": 0x2126, "pi": 0x3C0,
         "lozenge": 0x25CA, "apple": 0xF8FF, "notequal": 0x2260, "infinity": 0x221E,
         "lessequal": 0x2264, "greaterequal": 0x2265, "partialdiff": 0x2202,
         "summation": 0x2211, "product": 0x220F, "integral": 0x222B, "radical": 0x221A,
         "approxequal": 0x2248}

# PostScript StandardEncoding (the default of a Type 1 font without /Encoding).
STANDARD = {0x27: "quoteright", 0x60: "quoteleft", 0xA1: "exclamdown", 0xA2: "cent",
            0xA3: "sterling", 0xA4: "fraction", 0xA5: "yen", 0xA6: "florin", 0xA7: "section",
            0xA8: "currency", 0xA9: "quotesingle", 0xAA: "quotedblleft", 0xAB: "guillemotleft",
            0xAC: "guilsinglleft", 0xAD: "guilsinglright", 0xAE: "fi", 0xAF: "fl",
            0xB1: "endash", 0xB2: "dagger", 0xB3: "daggerdbl", 0xB4: "periodcentered",
            0xB6: "paragraph", 0xB7: "bullet", 0xB8: "quotesinglbase", 0xB9: "quotedblbase",
            0xBA: "quotedblright", 0xBB: "guillemotright", 0xBC: "ellipsis",
            0xBD: "perthousand", 0xBF: "questiondown", 0xC1: "grave", 0xC2: "acute",
            0xC3: "circumflex", 0xC4: "tilde", 0xC5: "macron", 0xC6: "breve",
            0xC7: "dotaccent", 0xC8: "dieresis", 0xCA: "ring", 0xCB: "cedilla",
            0xCD: "hungarumlaut", 0xCE: "ogonek", 0xCF: "caron", 0xD0: "emdash", 0xE1: "AE",
            0xE3: "ordfeminine", 0xE8: "Lslash", 0xE9: "Oslash", 0xEA: "OE",
            0xEB: "ordmasculine", 0xF1: "ae", 0xF5: "dotlessi", 0xF8: "lslash", 0xF9: "oslash",
            0xFA: "oe", 0xFB: "germandbls"}


def vectors():
    for path in sorted(glob.glob("/usr/share/vim/vim90/print/*.ps")):
        base = os.path.basename(path)[:-3]
        if base not in CODECS:
            continue
        text = open(path, encoding="latin-1").read()
        body = text[text.index("[") + 1:text.index("]")]
        names = re.findall(r"/([^\s/\[\]]+)", body)
        if len(names) != 256:
            sys.exit(f"{path}: {len(names)} names")
        yield base, names


def main():
    glyphs = dict(FIXED)
    for base, names in vectors():
        for code, name in enumerate(names):
            if name == ".notdef" or code < 0x20 or name in glyphs:
                continue
            try:
                ch = bytes([code]).decode(CODECS[base])
            except UnicodeDecodeError:
                continue
            glyphs[name] = ord(ch)
    for code in range(0x20, 0x7F):  # ASCII part of StandardEncoding
        STANDARD.setdefault(code, None)
    with open(os.path.join(OUT, "pdf_glyphs.txt"), "w") as f:
        for name in sorted(glyphs):
            f.write(f"{name} {glyphs[name]:04X}\n")
    with open(os.path.join(OUT, "pdf_encodings.txt"), "w") as f:
        for code in range(256):
            name = STANDARD.get(code, "")
            if name is None:
                cp = code
            elif name:
                cp = glyphs[name]
            else:
                cp = None
            if cp is not None:
                f.write(f"std {code:02X} {cp:04X}\n")
        for enc, codec in (("win", "cp1252"), ("mac", "mac_roman")):
            for code in range(0x20, 256):
                try:
                    cp = ord(bytes([code]).decode(codec))
                except UnicodeDecodeError:
                    continue
                if enc == "mac" and code == 0xDB:
                    cp = 0xA4  # PDF's MacRomanEncoding keeps currency here
                if enc == "mac" and code == 0xF0:
                    continue
                if code == 0x7F:
                    continue
                f.write(f"{enc} {code:02X} {cp:04X}\n")


if __name__ == "__main__":
    main()
