#!/usr/bin/env python3
"""Draws quarvel's icons from the shapes below and writes them as .ico files.

Every picture is a list of shapes in a 32 x 32 design grid, painted in order;
each image is rendered at its own size from it. Images are uncompressed
bitmaps with an AND mask, in 16 colours (the standard VGA palette), 256
colours (the picture's own palette) or 24-bit colour.

Usage: make_icons.py OUTPUT_DIR
"""
import struct
import sys
from pathlib import Path

NEAR_WHITE = (250, 250, 250)
OUTLINE = (64, 64, 64)


def rect(x0, y0, x1, y1, colour):
    return ("rect", (x0, y0, x1, y1), colour)


def ellipse(cx, cy, rx, ry, colour):
    return ("ellipse", (cx, cy, rx, ry), colour)


def polygon(points, colour):
    return ("polygon", tuple(points), colour)


def boxed(x0, y0, x1, y1, fill, edge=OUTLINE):
    """A filled rectangle with a one-unit outline."""
    return [rect(x0, y0, x1, y1, edge), rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)]


def inside(shape, x, y):
    kind, geometry, _ = shape
    if kind == "rect":
        x0, y0, x1, y1 = geometry
        return x0 <= x < x1 and y0 <= y < y1
    if kind == "ellipse":
        cx, cy, rx, ry = geometry
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
    points = geometry  # even-odd rule
    hit = False
    for i, (ax, ay) in enumerate(points):
        bx, by = points[i - 1]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            hit = not hit
    return hit


# --- the pictures ----------------------------------------------------------

YELLOW, YELLOW_DARK, YELLOW_LIGHT = (255, 206, 60), (176, 128, 16), (255, 232, 140)
GREY, GREY_DARK, GREY_LIGHT = (176, 176, 176), (112, 112, 112), (220, 220, 220)


def drive_box(top=20):
    return boxed(3, top, 29, 29, GREY) + [rect(5, top + 5, 20, top + 6, GREY_DARK), rect(24, top + 4, 27, top + 6, (0, 200, 0))]


BLOCKS = (
    boxed(2, 17, 16, 30, (220, 40, 40))
    + boxed(16, 17, 30, 30, (40, 90, 220))
    + boxed(9, 4, 23, 17, (40, 170, 60))
    + [rect(5, 20, 8, 23, (255, 140, 140)), rect(19, 20, 22, 23, (140, 170, 255)), rect(12, 7, 15, 10, (150, 230, 160))]
)

FOLDER_CLOSED = (
    boxed(2, 6, 14, 11, YELLOW, YELLOW_DARK)
    + boxed(2, 9, 30, 27, YELLOW, YELLOW_DARK)
    + [rect(3, 10, 29, 12, YELLOW_LIGHT)]
)

FOLDER_OPEN = (
    boxed(2, 6, 14, 11, YELLOW, YELLOW_DARK)
    + boxed(2, 9, 27, 27, YELLOW, YELLOW_DARK)
    + [polygon([(6, 14), (31, 14), (27, 27), (2, 27)], YELLOW_DARK),
       polygon([(7, 15), (29.5, 15), (26, 26), (3.5, 26)], YELLOW_LIGHT)]
)

CDROM = (
    drive_box(20)
    + [ellipse(16, 10, 10, 8.5, OUTLINE), ellipse(16, 10, 9, 7.5, (200, 210, 230)),
       ellipse(13, 7.5, 4, 2.5, (240, 245, 255)), ellipse(16, 10, 2.5, 2, NEAR_WHITE), ellipse(16, 10, 1.2, 1, OUTLINE)]
)

REMOVABLE = boxed(2, 12, 30, 22, GREY) + [rect(5, 16, 22, 18, GREY_DARK), rect(25, 15, 28, 17, (0, 200, 0)),
                                          rect(3, 13, 29, 14, GREY_LIGHT)]

FLOPPY = (
    drive_box(21)
    + boxed(8, 1, 24, 19, (40, 60, 160))
    + [rect(12, 2, 20, 8, GREY_LIGHT), rect(17, 3, 19, 7, (40, 60, 160)), rect(10, 11, 22, 18, NEAR_WHITE),
       rect(11, 13, 21, 14, (120, 120, 200))]
)

FIXED = (
    boxed(3, 8, 29, 24, GREY)
    + [rect(4, 9, 28, 11, GREY_LIGHT), rect(6, 17, 22, 19, GREY_DARK), rect(24, 17, 27, 19, (0, 200, 0)),
       rect(6, 13, 26, 14, GREY_DARK)]
)

COMPUTER = (
    boxed(1, 4, 14, 9, GREY, GREY_DARK)
    + boxed(1, 7, 20, 22, GREY, GREY_DARK)
    + boxed(9, 9, 31, 25, GREY_LIGHT)
    + [rect(11, 11, 29, 22, (20, 60, 140)), rect(12, 12, 20, 15, (90, 140, 220))]
    + boxed(17, 25, 23, 27, GREY)
    + boxed(12, 27, 28, 31, GREY)
)


# --- rendering and the file format -----------------------------------------

VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
         (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
         (0, 255, 255), (255, 255, 255)]


# The small-icon sizes of 100 % to 200 % scaling and the large ones beside
# them: each frame is drawn at its size, so no scaling blurs it.
FRAME_SIZES = (64, 48, 40, 32, 24, 20, 16)


def render(shapes, size, background):
    """Rows top-down of (r, g, b) or None for a transparent pixel."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = (px + 0.5) * 32 / size, (py + 0.5) * 32 / size
            colour = background
            for shape in shapes:
                if inside(shape, x, y):
                    colour = shape[2]
            row.append(colour)
        rows.append(row)
    return rows


def nearest(colour, palette):
    return min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def image_bytes(pixels, bits):
    size = len(pixels)
    if bits == 4:
        palette = VGA16
    elif bits == 8:
        palette = sorted({c for row in pixels for c in row if c is not None}) or [(0, 0, 0)]
        assert len(palette) <= 256, "too many colours for 256"
        palette = palette + [(0, 0, 0)] * (256 - len(palette))
    else:
        palette = []

    xor = b""
    mask = b""
    for row in reversed(pixels):  # bitmaps are stored bottom-up
        if bits == 24:
            line = b"".join(bytes((c or (0, 0, 0))[::-1]) for c in row)
        else:
            indices = [0 if c is None else nearest(c, palette) for c in row]
            if bits == 4:
                indices += [0] * (len(indices) % 2)
                line = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, len(indices), 2))
            else:
                line = bytes(indices)
        xor += padded(line)
        bitsrow = [1 if c is None else 0 for c in row]
        bitsrow += [0] * (-len(bitsrow) % 8)
        mask += padded(bytes(int("".join(map(str, bitsrow[i:i + 8])), 2) for i in range(0, len(bitsrow), 8)))

    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(xor) + len(mask), 0, 0, 0, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colours + xor + mask


def write_icon(path, shapes, formats, background=None):
    images = [(size, bits, image_bytes(render(shapes, size, background), bits)) for size, bits in formats]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, bits, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bits == 4 else 0, 0, 1, bits, len(data),
                                 offset)
        offset += len(data)
    path.write_bytes(directory + b"".join(data for _, _, data in images))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_icon(out / "mainframe.ico", BLOCKS, [(s, b) for s in FRAME_SIZES for b in (4, 8, 24)])
    frames = [(s, 8) for s in FRAME_SIZES]
    # The tree's icons stand on an opaque near-white square: no transparent pixel.
    for name, shapes in (("folder_closed", FOLDER_CLOSED), ("folder_open", FOLDER_OPEN), ("drive_cdrom", CDROM),
                         ("drive_removable", REMOVABLE), ("drive_floppy", FLOPPY), ("drive_fixed", FIXED)):
        write_icon(out / f"{name}.ico", shapes, frames, background=NEAR_WHITE)
    write_icon(out / "computer.ico", COMPUTER, frames)


if __name__ == "__main__":
    main()
