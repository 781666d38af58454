#!/usr/bin/env python3
"""make_ico.py OUT.ico IMAGE.png...: one Windows icon of square PNG images, each kept as PNG
(Windows reads those at every size since Vista)."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG image")
    return struct.unpack(">II", data[16:24])


def main():
    out, images = sys.argv[1], [open(name, "rb").read() for name in sys.argv[2:]]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, bodies = b"", b""
    for data in images:
        width, height = png_size(data)
        if width != height or width > 256:
            raise SystemExit(f"an icon is square and at most 256 pixels: {width}x{height}")
        # 0 stands for 256 in the entry's single byte.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        bodies += data
        offset += len(data)
    with open(out, "wb") as file:
        file.write(header + entries + bodies)


if __name__ == "__main__":
    main()
