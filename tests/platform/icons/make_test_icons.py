#!/usr/bin/env python3
"""Writes the small icons of the Windows icon-loading test (run again after changing the patterns).

Each icon is one raw image resource and one group resource with numbers of our choosing:
the ICON statement of windres numbers the images from 1 in every .rc file, so a test program's
icons would take the numbers of the application icon's images when the two are linked together.
"""
import struct

SIZE = 32


def color(x, y):
    return (x * 8, y * 8, 200)  # blue, green, red


def masked(x, y):
    return (x + y) % 3 == 0  # transparent pixels of the mask case


def write_icon(name, image_id, bitcount, pixels, mask_rows, palette=b""):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, bitcount, 0, 0, 0, 0, 0, 0)
    image = header + palette + pixels + mask_rows
    group = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHIH", SIZE, SIZE, 0, 0, 1, bitcount, len(image), image_id)
    with open(name + ".image", "wb") as f:
        f.write(image)
    with open(name + ".group", "wb") as f:
        f.write(group)


def mask_bits(bit):
    rows = b""
    for y in reversed(range(SIZE)):  # rows bottom-up
        row = 0
        for x in range(SIZE):
            row = (row << 1) | (1 if bit(x, y) else 0)
        rows += row.to_bytes(4, "big")
    return rows


def bgra(alpha):
    out = b""
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            b, g, r = color(x, y)
            out += bytes((b, g, r, alpha(x, y)))
    return out


# Image numbers as in app_icon_win32_test.rc.
write_icon("alpha_from_mask", 2001, 32, bgra(lambda x, y: 0), mask_bits(masked))
write_icon("own_alpha", 2002, 32, bgra(lambda x, y: x * 8 + 3), mask_bits(lambda x, y: False))
write_icon("monochrome", 2003, 1, mask_bits(lambda x, y: x < y), mask_bits(lambda x, y: False),
           bytes((0, 0, 0, 0, 255, 255, 255, 0)))
