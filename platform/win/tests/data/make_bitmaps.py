#!/usr/bin/env python3
"""Writes the test bitmaps beside this script: 5 x 3 pixels each (an odd
width, so every row is padded), pixel (x, y) (y = 0 at the top) coloured
COLOURS[(x + 3 * y) % n]. The resource tests compute the same picture."""
import os
import struct

# 0xRRGGBB. The first eight survive any 5- or 6-bit channel exactly.
COLOURS = [0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
           0x123456, 0x80FF40, 0xC0C0C0, 0x808080, 0x7F0011, 0x01FE02, 0xABCDEF, 0x102030]
WIDTH, HEIGHT = 5, 3


def pixel(x, y, n):
    return (x + 3 * y) % n


def pack_row(values, bits):
    out = bytearray()
    if bits < 8:
        per = 8 // bits
        for i in range(0, len(values), per):
            byte = 0
            for j, v in enumerate(values[i:i + per]):
                byte |= v << (8 - bits * (j + 1))
            out.append(byte)
    else:
        for v in values:
            out += v.to_bytes(bits // 8, "little")
    return bytes(out) + b"\0" * (-len(out) % 4)


def write(name, bits, n, encode, top_down=False, compression=0, masks=b"", palette=True):
    rows = []
    for y in range(HEIGHT):
        rows.append(pack_row([encode(pixel(x, y, n)) for x in range(WIDTH)], bits))
    if not top_down:
        rows.reverse()
    pal = b""
    if palette:
        pal = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0)
                       for c in COLOURS[:n])
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, -HEIGHT if top_down else HEIGHT, 1, bits,
                       compression, len(pixels), 2835, 2835, n if palette else 0, 0)
    body = info + masks + pal + pixels
    head = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + len(body) - len(pixels))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(head + body)


def rgb555(i):
    c = COLOURS[i]
    return ((c >> 19) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31)


def rgb565(i):
    c = COLOURS[i]
    return ((c >> 19) << 11) | (((c >> 10) & 63) << 5) | ((c >> 3) & 31)


def bgrx(i):
    return COLOURS[i]


def xbgr_swapped(i):
    # Blue in the high byte, red in the second: read through the masks.
    c = COLOURS[i]
    return ((c & 0xFF) << 24) | ((c >> 16) << 16) | (((c >> 8) & 0xFF) << 8)


write("bpp1.bmp", 1, 2, lambda i: i)
write("bpp4.bmp", 4, 16, lambda i: i)
write("bpp8.bmp", 8, 16, lambda i: i)
write("bpp8_top_down.bmp", 8, 16, lambda i: i, top_down=True)
write("bpp16.bmp", 16, 8, rgb555, palette=False)
write("bpp16_565.bmp", 16, 8, rgb565, compression=3, palette=False,
      masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F))
write("bpp24.bmp", 24, 16, bgrx, palette=False)
write("bpp24_top_down.bmp", 24, 16, bgrx, top_down=True, palette=False)
write("bpp32.bmp", 32, 16, bgrx, palette=False)
write("bpp32_fields_top_down.bmp", 32, 16, xbgr_swapped, top_down=True, compression=3,
      palette=False, masks=struct.pack("<III", 0x00FF0000, 0x0000FF00, 0xFF000000))
