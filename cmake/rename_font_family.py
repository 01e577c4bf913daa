"""Writes a font (TTF, OTF or WOFF2) as an uncompressed font file under a given family name.

Qt registers a font under the family name stored inside the file. Two fonts with the same glyphs
but different roles (the common and the full icon font) need different names inside, and some
packaged static faces carry the name of the variable font they were cut from ("Outfit Thin"),
or their weight in the family name ("Poppins Medium").
Usage: rename_font_family.py SOURCE TARGET FAMILY [STYLE]
"""
import sys

from fontTools.ttLib import TTFont


def main(source, target, family, style="Regular"):
    font = TTFont(source)
    font.flavor = None
    names = font["name"]
    full = family if style == "Regular" else family + " " + style
    values = {
        1: family,
        2: "Regular",
        3: full,
        4: full,
        6: full.replace(" ", "-"),
        16: family,
        17: style,
    }
    for record in list(names.names):
        if record.nameID in values:
            names.removeNames(nameID=record.nameID)
    for name_id, value in values.items():
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)
    font.save(target)


if __name__ == "__main__":
    main(*sys.argv[1:5])
