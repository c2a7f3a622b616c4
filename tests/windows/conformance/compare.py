#!/usr/bin/env python3
"""Compares the conformance host's canvases with what cockpit.exe drew.

    compare.py COCKPIT_DIR CONFORMANCE_DIR

CONFORMANCE_DIR holds canvases.txt and one PPM a canvas; COCKPIT_DIR the
gauge pictures (GAUGE.png) of `cockpit.exe render` on the same values and
frames. Both hosts ran the same DLL under the same platform, so a canvas
must equal, pixel for pixel, its place in the gauge's picture, except where
a later element of the chain (listed as "cover") is drawn over it there.
Exit status 1 when any canvas differs.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlace is read")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride if f else 0):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line) if bpp == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
        prev = line
    return width, height, rows


def read_ppm(path):
    data = open(path, "rb").read()
    magic, w, h, top, pixels = data.split(maxsplit=4)
    if magic != b"P6" or top != b"255":
        raise ValueError(f"{path}: not a binary PPM")
    w, h = int(w), int(h)
    return w, h, [pixels[y * w * 3:(y + 1) * w * 3] for y in range(h)]


def main():
    cockpit, conf = sys.argv[1], sys.argv[2]
    canvases, covers = [], {}
    for line in open(f"{conf}/canvases.txt"):
        f = line.split()
        if f[0] == "canvas":
            canvases.append((f[1], int(f[2]), *map(int, f[3:7]), f[7]))
        elif f[0] == "cover":
            covers.setdefault((f[1], int(f[2])), []).append(tuple(map(int, f[3:7])))
    if not canvases:
        print("compare: no canvases listed")
        return 1
    failed = 0
    pictures = {}
    for gauge, index, x, y, w, h, file in canvases:
        if gauge not in pictures:
            pictures[gauge] = read_png(f"{cockpit}/{gauge}.png")
        pw, ph, picture = pictures[gauge]
        cw, chh, canvas = read_ppm(f"{conf}/{file}")
        label = f"{gauge} canvas {index}"
        if (cw, chh) != (w, h) or x + w > pw or y + h > ph:
            print(f"{label}: {cw}x{chh} at ({x}, {y}) does not fit the {pw}x{ph} picture")
            failed = 1
            continue
        hidden = covers.get((gauge, index), [])
        compared = differing = 0
        first = None
        for row in range(h):
            gy = y + row
            spans = [(x, x + w)]
            for cx, cy, cw2, ch2 in hidden:
                if cy <= gy < cy + ch2:
                    spans = [piece for s0, s1 in spans
                             for piece in ((s0, min(s1, cx)), (max(s0, cx + cw2), s1)) if piece[0] < piece[1]]
            for s0, s1 in spans:
                a = canvas[row][(s0 - x) * 3:(s1 - x) * 3]
                b = picture[gy][s0 * 3:s1 * 3]
                compared += s1 - s0
                if a != b:
                    for i in range(s1 - s0):
                        if a[i * 3:i * 3 + 3] != b[i * 3:i * 3 + 3]:
                            differing += 1
                            first = first or (s0 + i - x, row)
        if compared < w * h // 2:
            print(f"{label}: only {compared} of {w * h} pixels are not covered; nothing to compare")
            failed = 1
        elif differing:
            print(f"{label}: {differing} of {compared} pixels differ from cockpit.exe's, the first at {first}")
            failed = 1
        else:
            print(f"{label}: {compared} pixels equal cockpit.exe's")
    return failed


sys.exit(main())
