#!/usr/bin/env python3
"""Writes Z_ListeCodeUTF8.txt, the code table the program decodes mail text with.

Run from anywhere:  python3 resources/tables/make_code_table.py
Only the standard library is used: the HTML5 named entities come from html.entities,
character categories from unicodedata.

Each row: numeric entity, named entity, quoted-printable code of the UTF-8 bytes (one
or two bytes; empty for longer characters), character. The loader reads rows from the
seventh line on and requires the first eight rows to be = & ; TAB LF CR ESC and the
double quote, in that order.
"""

import html.entities
import os
import sys
import unicodedata

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Z_ListeCodeUTF8.txt")

# Ranges whose characters get numeric rows even without a named entity: everything with
# a one- or two-byte UTF-8 form, and the blocks that mail text uses beyond it
# (typographic punctuation, currency, letter-like symbols, arrows, shapes, emoji...).
EXTRA_RANGES = [
    (0x2000, 0x206F), (0x20A0, 0x20CF), (0x2100, 0x214F), (0x2150, 0x218F),
    (0x2190, 0x21FF), (0x2200, 0x22FF), (0x2300, 0x23FF), (0x2460, 0x24FF),
    (0x2500, 0x257F), (0x2580, 0x259F), (0x25A0, 0x25FF), (0x2600, 0x26FF),
    (0x2700, 0x27BF), (0x2B00, 0x2BFF), (0x3000, 0x303F), (0xFB00, 0xFB06),
    (0xFE0F, 0xFE0F), (0xFEFF, 0xFEFF), (0xFFFD, 0xFFFD),
    (0x1F300, 0x1F5FF), (0x1F600, 0x1F64F), (0x1F680, 0x1F6FF), (0x1F900, 0x1F9FF),
    (0x1FA70, 0x1FAFF),
]

# Written as chr(N): characters that cannot stand in a cell or cannot be seen in one.
HIDDEN = {"Cc", "Cf", "Zs", "Zl", "Zp", "Mn", "Me", "Mc", "Co", "Cs"}

# The eight rows the loader checks, with the codes chosen for them.
HEAD = [
    ("=", "&#61;", "&equals;"),
    ("&", "&#38;", "&amp;"),
    (";", "&#59;", "&semi;"),
    ("\t", "&#9;", "&Tab;"),
    ("\n", "&#10;", "&NewLine;"),
    ("\r", "&#13;", ""),
    ("\x1b", "&#27;", ""),
    ('"', "&#34;", "&quot;"),
]


def assigned(cp):
    return unicodedata.category(chr(cp)) != "Cn" and not (0xD800 <= cp <= 0xDFFF)


def mime(ch):
    data = ch.encode("utf-8")
    if len(data) > 2:
        return ""
    return "".join("=%02X" % b for b in data)


def cell(ch):
    if len(ch) == 1 and (unicodedata.category(ch) in HIDDEN or ch in "\t\r\n"):
        return "chr(%d)" % ord(ch)
    return ch


def main():
    # Named entities by character: single code points only, with the closing ";".
    names = {}
    for key, value in html.entities.html5.items():
        if not key.endswith(";") or len(value) != 1:
            continue
        names.setdefault(value, []).append("&" + key)
    for ch in names:
        names[ch].sort(key=lambda n: (len(n), n.lower(), n))

    rows = []
    done = set()

    def add(ch, numeric, named, qp):
        rows.append((numeric, named, qp, cell(ch)))

    for ch, numeric, named in HEAD:
        add(ch, numeric, named, mime(ch))
        done.add(ch)

    # Printable ASCII that can be written as a code; letters, digits and "#" never get a
    # code of their own, so that encoding never rewrites the codes it has produced.
    for cp in range(0x20, 0x7F):
        ch = chr(cp)
        if ch in done or ch.isalnum() or ch == "#":
            continue
        first = names.get(ch, [""])[0]
        add(ch, "&#%d;" % cp, first, mime(ch))
        done.add(ch)

    # Every character with a one- or two-byte UTF-8 form.
    for cp in range(0x80, 0x800):
        if assigned(cp):
            ch = chr(cp)
            add(ch, "&#%d;" % cp, names.get(ch, [""])[0], mime(ch))
            done.add(ch)

    # Named characters beyond, then the extra blocks.
    wide = sorted({ord(ch) for ch in names if ord(ch) >= 0x800})
    for lo, hi in EXTRA_RANGES:
        wide.extend(cp for cp in range(lo, hi + 1) if assigned(cp))
    for cp in sorted(set(wide)):
        ch = chr(cp)
        if ch in done:
            continue
        add(ch, "&#%d;" % cp, names.get(ch, [""])[0], "")
        done.add(ch)

    # Further names of characters already listed: named entity only.
    for ch in sorted(names, key=ord):
        extra = names[ch][1:] if ch in done else names[ch]
        for name in extra:
            rows.append(("", name, "", cell(ch)))

    # Numeric entities in hexadecimal form, and the zero-padded apostrophe that web forms
    # produce; decoding only (the decimal row comes first, so encoding uses that one).
    for numeric, _named, _qp, ch in list(rows):
        if numeric.startswith("&#") and numeric[2:-1].isdigit():
            rows.append(("&#x%X;" % int(numeric[2:-1]), "", "", ch))
    rows.append(("&#039;", "", "", "'"))

    header = [
        "Kestrelgate code table: characters with their HTML entities and quoted-printable codes.",
        "Columns, separated by TAB: numeric entity, named entity, quoted-printable code of the "
        "UTF-8 bytes, character.",
        "A character written chr(N) is the character of the decimal code point N.",
        "The first eight rows are = & ; TAB LF CR ESC and the double quote, in that order.",
        "Made by make_code_table.py (Python %s, Unicode %s); do not edit by hand."
        % (sys.version.split()[0], unicodedata.unidata_version),
        "%d rows follow." % len(rows),
    ]
    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        for line in header:
            f.write(line + "\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    print("%s: %d rows" % (OUT, len(rows)))


if __name__ == "__main__":
    main()
