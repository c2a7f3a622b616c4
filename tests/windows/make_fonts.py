#!/usr/bin/python3
"""Writes Liberation Sans as the family the module asks for into a Wine
prefix's font folder, with Arial's average character width (regular 904,
bold 983 design units) in its OS/2 table, so that GDI fonts created by
height and average width scale as they do on Windows.

    make_fonts.py FONT_DIR OUT_DIR
"""
import os
import sys

from fontTools.ttLib import TTFont

FACES = [
    ("LiberationSans-Regular.ttf", "arial.ttf", 904, "Regular"),
    ("LiberationSans-Bold.ttf", "arialbd.ttf", 983, "Bold"),
]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_fonts.py FONT_DIR OUT_DIR")
    src_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for src, dst, avg, style in FACES:
        font = TTFont(os.path.join(src_dir, src))
        font["OS/2"].xAvgCharWidth = avg
        names = font["name"]
        full = "Arial" if style == "Regular" else "Arial " + style
        for record in list(names.names):
            if record.nameID in (1, 16):
                names.setName("Arial", record.nameID, record.platformID, record.platEncID, record.langID)
            elif record.nameID == 4:
                names.setName(full, 4, record.platformID, record.platEncID, record.langID)
            elif record.nameID == 6:
                names.setName(full.replace(" ", "-") + ("MT" if style == "Regular" else "MT"),
                              6, record.platformID, record.platEncID, record.langID)
        font.save(os.path.join(out_dir, dst))


if __name__ == "__main__":
    main()
