#!/usr/bin/env python3
"""Writes the export tests' object files and their image, in this folder.

    python3 tests/data/export/make_objects.py

The objects are the host's LWO2 format: an IFF file, FORM LWO2, of chunks (a
four-letter ID, a 32-bit big-endian length, the data, a pad byte to an even
length), some of which hold subchunks (ID, 16-bit length, data, pad). Strings
end in a zero byte and are padded to an even length; a point index (VX) is 2
bytes below 0xFF00, else 4 bytes with 0xFF in the first.

  textured_square.lwo  one layer: a unit square standing in the XY plane,
                       facing -Z, with a UV map (TXUV) that puts the image's
                       foot-left corner at its foot-left corner (and another
                       map, first in the file, that no image uses), and a surface
                       whose colour channel is an image map (BLOK IMAP) of the
                       still image (CLIP STIL) images/checker.png.
  planar_square.lwo    the same square with no UV map, its image laid on by a
                       planar projection (PROJ 0), which glTF cannot hold.
  images/checker.png   that image: 2 x 2 pixels, red, green, blue and white.
  layers.lwo           three layers of different shapes and point counts: a
                       tetrahedron (layer 1), a square pyramid with its pivot
                       off the origin (layer 2), a triangular prism (layer 3).

The numbers the tests hold the exports to are the ones written here.
"""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def padded(data):
    return data + b"\0" * (len(data) % 2)


def chunk(tag, data):
    return tag + struct.pack(">I", len(data)) + padded(data)


def sub(tag, data):
    return tag + struct.pack(">H", len(data)) + padded(data)


def s0(text):
    return padded(text.encode("latin-1") + b"\0")


def u2(n):
    return struct.pack(">H", n)


def u4(n):
    return struct.pack(">I", n)


def f4(*values):
    return struct.pack(">%df" % len(values), *values)


def vx(index):
    return u2(index) if index < 0xFF00 else u4(0xFF000000 | index)


def form(chunks):
    body = b"LWO2" + b"".join(chunks)
    return b"FORM" + u4(len(body)) + body


def layer(number, pivot, name, points, polygons, surface_tag):
    """LAYR, PNTS, BBOX, POLS and PTAG of one layer."""
    lows = [min(p[k] for p in points) for k in range(3)]
    highs = [max(p[k] for p in points) for k in range(3)]
    faces = b"".join(u2(len(poly)) + b"".join(vx(i) for i in poly) for poly in polygons)
    tags = b"".join(vx(i) + u2(surface_tag) for i in range(len(polygons)))
    return [
        chunk(b"LAYR", u2(number) + u2(0) + f4(*pivot) + s0(name)),
        chunk(b"PNTS", b"".join(f4(*p) for p in points)),
        chunk(b"BBOX", f4(*lows) + f4(*highs)),
        chunk(b"POLS", b"FACE" + faces),
        chunk(b"PTAG", b"SURF" + tags),
    ]


def surface(name, color, image_map=b""):
    subs = sub(b"COLR", f4(*color) + vx(0)) + sub(b"DIFF", f4(1.0) + vx(0))
    return chunk(b"SURF", s0(name) + s0("") + subs + image_map)


def colour_image_map(clip, uv_map, projection=5):
    """A BLOK whose image map, on the colour channel, lays clip `clip` by UV map `uv_map`
    (projection 5), or by a projection (0 planar) and no map."""
    header = sub(
        b"IMAP",
        s0("\x80")
        + sub(b"CHAN", b"COLR")
        + sub(b"OPAC", u2(0) + f4(1.0) + vx(0))
        + sub(b"ENAB", u2(1)),
    )
    tmap = sub(
        b"TMAP",
        sub(b"CNTR", f4(0, 0, 0) + vx(0))
        + sub(b"SIZE", f4(1, 1, 1) + vx(0))
        + sub(b"ROTA", f4(0, 0, 0) + vx(0))
        + sub(b"FALL", u2(0) + f4(0, 0, 0) + vx(0))
        + sub(b"OREF", s0("(none)"))
        + sub(b"CSYS", u2(0)),
    )
    return sub(
        b"BLOK",
        header
        + tmap
        + sub(b"PROJ", u2(projection))
        + sub(b"AXIS", u2(2))
        + sub(b"IMAG", vx(clip))
        + sub(b"WRAP", u2(1) + u2(1))  # repeat, repeat
        + sub(b"WRPW", f4(1.0) + vx(0))
        + sub(b"WRPH", f4(1.0) + vx(0))
        + (sub(b"VMAP", s0(uv_map)) if projection == 5 else b"")
        + sub(b"AAST", u2(1) + f4(1.0))
        + sub(b"PIXB", u2(1)),
    )


def textured_square():
    # Foot-left, head-left, head-right, foot-right: clockwise seen from -Z.
    points = [(-0.5, 0, 0), (-0.5, 1, 0), (0.5, 1, 0), (0.5, 0, 0)]
    uvs = [(0, 0), (0, 1), (1, 1), (1, 0)]
    uv_map = b"TXUV" + u2(2) + s0("UVMap") + b"".join(vx(i) + f4(*uv) for i, uv in enumerate(uvs))
    square = layer(0, (0, 0, 0), "Square", points, [[0, 1, 2, 3]], 0)
    # Another UV map, first in the file, that the image does not use: the
    # export lays the image by its own map.
    other = b"TXUV" + u2(2) + s0("Other") + b"".join(vx(i) + f4(0.5, 0.5) for i in range(len(points)))
    square[2:2] = [chunk(b"VMAP", other), chunk(b"VMAP", uv_map)]  # after the points they map
    return form(
        [chunk(b"TAGS", s0("Checker"))]
        + square
        + [chunk(b"CLIP", u4(1) + sub(b"STIL", s0("images/checker.png")))]
        + [surface("Checker", (1, 1, 1), colour_image_map(1, "UVMap"))]
    )


def planar_square():
    points = [(-0.5, 0, 0), (-0.5, 1, 0), (0.5, 1, 0), (0.5, 0, 0)]
    return form(
        [chunk(b"TAGS", s0("Checker"))]
        + layer(0, (0, 0, 0), "Square", points, [[0, 1, 2, 3]], 0)
        + [chunk(b"CLIP", u4(1) + sub(b"STIL", s0("images/checker.png")))]
        + [surface("Checker", (1, 1, 1), colour_image_map(1, "", projection=0))]
    )


def layers():
    tetrahedron = [(0, 0, 0), (1, 0, 0), (0, 0, 1), (0, 1, 0)]
    pyramid = [(2, 0, 0), (3, 0, 0), (3, 0, 1), (2, 0, 1), (2.5, 1.5, 0.5)]
    prism = [(-3, 0, 0), (-2, 0, 0), (-2.5, 0, 1), (-3, 2, 0), (-2, 2, 0), (-2.5, 2, 1)]
    return form(
        [chunk(b"TAGS", s0("Tetra") + s0("Pyramid") + s0("Prism"))]
        + layer(0, (0, 0, 0), "Tetra", tetrahedron, [[0, 1, 2], [0, 3, 1], [1, 3, 2], [2, 3, 0]], 0)
        + layer(
            1,
            (2.5, 0, 0.5),
            "Pyramid",
            pyramid,
            [[0, 1, 2, 3], [0, 4, 1], [1, 4, 2], [2, 4, 3], [3, 4, 0]],
            1,
        )
        + layer(
            2,
            (0, 0, 0),
            "Prism",
            prism,
            [[0, 2, 1], [3, 4, 5], [0, 1, 4, 3], [1, 2, 5, 4], [2, 0, 3, 5]],
            2,
        )
        + [surface("Tetra", (1, 0.5, 0)), surface("Pyramid", (0, 0.5, 1)), surface("Prism", (0.5, 1, 0))]
    )


def png(width, height, rgb_rows):
    def png_chunk(tag, data):
        return u4(len(data)) + tag + data + u4(zlib.crc32(tag + data))

    raw = b"".join(b"\0" + bytes(row) for row in rgb_rows)
    header = u4(width) + u4(height) + bytes([8, 2, 0, 0, 0])  # 8-bit RGB
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", header)
        + png_chunk(b"IDAT", zlib.compress(raw, 9))
        + png_chunk(b"IEND", b"")
    )


def main():
    (HERE / "images").mkdir(exist_ok=True)
    (HERE / "textured_square.lwo").write_bytes(textured_square())
    (HERE / "planar_square.lwo").write_bytes(planar_square())
    (HERE / "layers.lwo").write_bytes(layers())
    checker = png(2, 2, [[255, 0, 0, 0, 255, 0], [0, 0, 255, 255, 255, 255]])
    (HERE / "images" / "checker.png").write_bytes(checker)


if __name__ == "__main__":
    main()
