#!/usr/bin/env python3
"""Checks a golden output of the image tool without the tool: libtiff's tiffcp decodes every
level into uncompressed one-row strips, and each pixel is compared with the source pattern
(Pixel() in tests/imcod/tiffmake.h) sampled every 2^level pixels. The padding of the edge
tiles is checked to be zero straight from the tiles, with tiffcp -c none keeping the tiling.

    check_golden.py FILE WIDTH HEIGHT SAMPLES
"""
import os
import struct
import subprocess
import sys
import tempfile


def pixel(x, y, c):
    return (x * 7 + y * 13 + c * 71 + (x * y) % 31) & 0xFF


def directories(data):
    assert data[:2] == b"II", "not little-endian"
    pos = struct.unpack_from("<I", data, 4)[0]
    while pos:
        n = struct.unpack_from("<H", data, pos)[0]
        tags = {}
        for i in range(n):
            tag, typ, count, value = struct.unpack_from("<HHII", data, pos + 2 + 12 * i)
            size = {3: 2, 4: 4}.get(typ, 1)
            if count * size <= 4:
                values = list(struct.unpack_from("<" + {3: "H", 4: "I"}.get(typ, "B") * count, data, pos + 10 + 12 * i))
            elif typ in (3, 4):
                values = list(struct.unpack_from("<" + ("H" if typ == 3 else "I") * count, data, value))
            else:
                values = [value]
            tags[tag] = values
        yield tags
        pos = struct.unpack_from("<I", data, pos + 2 + 12 * n)[0]


def main():
    path, width, height, samples = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    with tempfile.TemporaryDirectory() as tmp:
        strips = os.path.join(tmp, "strips.tif")
        tiles = os.path.join(tmp, "tiles.tif")
        subprocess.run(["tiffcp", "-c", "none", "-s", "-r", "1", path, strips], check=True)
        subprocess.run(["tiffcp", "-c", "none", path, tiles], check=True)
        plain = open(strips, "rb").read()
        tiled = open(tiles, "rb").read()
    for level, (s, t) in enumerate(zip(directories(plain), directories(tiled))):
        w, h = s[256][0], s[257][0]
        assert (w, h) == (width >> level, height >> level), (level, w, h)
        for y in range(h):
            row = plain[s[273][y]:s[273][y] + w * samples]
            for x in range(w):
                for c in range(samples):
                    assert row[x * samples + c] == pixel(x << level, y << level, c), (level, x, y, c)
        across = (w + 127) // 128
        for i, at in enumerate(t[324]):
            x0, y0 = (i % across) * 128, (i // across) * 128
            tile = tiled[at:at + 128 * 128 * samples]
            for y in range(128):
                for x in range(128):
                    if x0 + x >= w or y0 + y >= h:
                        assert tile[(y * 128 + x) * samples:(y * 128 + x + 1) * samples] == bytes(samples)
        print("level %d: %dx%d, %d tiles, pixels and padding as expected" % (level, w, h, len(t[324])))


if __name__ == "__main__":
    main()
