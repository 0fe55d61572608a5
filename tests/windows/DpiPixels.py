#!/usr/bin/env python3
"""The Win32 window's pixels at a DPI, from xwd pictures of it and of the Qt
window at the same scale: the sizes, the mode boxes' red panel where the
layout puts it, each tick box within its own row, the last caption cut by
nothing, and the background picture the same pixels as Qt's.

Usage: DpiPixels.py DPI WIN32.xwd QT.xwd"""

import struct
import sys

RED = (155, 0, 0)  # the mode boxes' colour
# The layout at 96 DPI (ui/Unit1.cpp): the boxes' left and right edges, and
# their tops; each is 25 high, so neighbours share one pixel row.
BOX_LEFT, BOX_RIGHT, BOX_TOPS, BOX_HEIGHT = 272, 489, (48, 72, 96), 25
# Rectangles where nothing but the background picture lies: left of the list,
# between the list and the boxes, right of the boxes, under the buttons.
BACKGROUND = [(0, 20, 30, 280), (212, 20, 268, 280), (491, 0, 502, 280), (212, 260, 502, 284)]


def scale(value, dpi):
    """As the window rounds: half up."""
    return (value * dpi + 48) // 96


def read_xwd(path):
    """Width, height and rows of (red, green, blue) of a 24/32-bit xwd file."""
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, version, width, height = fields[0], fields[1], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, colours = fields[7], fields[11], fields[12], fields[19]
    if version != 7 or bits_per_pixel != 32:
        raise SystemExit(f'{path}: xwd version {version}, {bits_per_pixel} bits a pixel; 7 and 32 expected')
    start = header_size + colours * 12
    red, green, blue = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
        rows.append([(line[i + red], line[i + green], line[i + blue]) for i in range(0, width * 4, 4)])
    return width, height, rows


def main():
    dpi = int(sys.argv[1])
    width, height, win = read_xwd(sys.argv[2])
    qt_width, qt_height, qt = read_xwd(sys.argv[3])
    failures = []

    def check(ok, text):
        if not ok:
            failures.append(text)
        return ok

    size = (scale(502, dpi), scale(307, dpi))
    check((width, height) == size, f'Win32 window {width}x{height}, {size[0]}x{size[1]} expected')
    check((qt_width, qt_height) == size, f'Qt window {qt_width}x{qt_height}, {size[0]}x{size[1]} expected')
    if failures:
        return report(dpi, failures)

    left, right = scale(BOX_LEFT, dpi), scale(BOX_RIGHT, dpi)
    top, bottom = scale(BOX_TOPS[0], dpi), scale(BOX_TOPS[-1] + BOX_HEIGHT, dpi)
    # The panel's edges: red just inside, the picture just outside, along
    # the first row and the last column.
    check(win[top][left] == RED and win[top][right - 1] == RED, f'the first box row {top} not red from {left} to {right - 1}')
    check(win[top][left - 1] != RED and win[top][right] != RED, f'red beyond {left}..{right - 1} in row {top}')
    check(all(win[y][right - 1] == RED for y in range(top, bottom)), f'column {right - 1} not red from {top} to {bottom - 1}')
    check(win[top - 1][right - 1] != RED and win[bottom][right - 1] != RED, f'red beyond rows {top}..{bottom - 1}')

    for index, box_top in enumerate(BOX_TOPS):
        # The rows of this box alone: neighbours share the rows of the edge
        # pixel row between them.
        first = scale(box_top, dpi) if index == 0 else scale(BOX_TOPS[index - 1] + BOX_HEIGHT, dpi)
        last = scale(box_top + BOX_HEIGHT, dpi) if index == len(BOX_TOPS) - 1 else scale(BOX_TOPS[index + 1], dpi)
        box_first, box_last = scale(box_top, dpi), scale(box_top + BOX_HEIGHT, dpi)
        inked = lambda x: any(win[y][x] != RED for y in range(box_first, box_last))
        # The tick box: the first run of columns with something on them.
        x = left
        while x < right and not inked(x):
            x += 1
        glyph_left = x
        while x < right and inked(x):
            x += 1
        glyph_right = x
        rows = [y for y in range(box_first, box_last) if any(win[y][c] != RED for c in range(glyph_left, glyph_right))]
        if check(rows and glyph_right > glyph_left, f'box {index + 1}: no tick box drawn'):
            check(first <= rows[0] and rows[-1] < last,
                  f'box {index + 1}: tick box on rows {rows[0]}..{rows[-1]}, outside its own rows {first}..{last - 1}')
        if index != 1:
            continue
        # The medium speed caption ends in "*": a red column left before the
        # box's edge, and its last glyph sits high, as an asterisk does.
        columns = [c for c in range(glyph_right, right) if inked(c)]
        if not check(columns, 'box 2: no caption drawn'):
            continue
        last_ink = columns[-1]
        check(last_ink <= right - 2, f'box 2: the caption runs to column {last_ink}, the box ends at {right - 1}')
        text_rows = [y for y in range(box_first, box_last) if any(win[y][c] != RED for c in columns)]
        star_left = last_ink
        while inked(star_left - 1):
            star_left -= 1
        star_rows = [y for y in range(box_first, box_last) if any(win[y][c] != RED for c in range(star_left, last_ink + 1))]
        middle = (text_rows[0] + text_rows[-1]) / 2
        check(star_rows[-1] < middle,
              f'box 2: the last glyph (columns {star_left}..{last_ink}) reaches row {star_rows[-1]}, '
              f'below the middle {middle} of the caption: no asterisk at the end')

    for l, t, r, b in BACKGROUND:
        differing = [(x, y) for y in range(scale(t, dpi), scale(b, dpi)) for x in range(scale(l, dpi), scale(r, dpi))
                     if win[y][x] != qt[y][x]]
        check(not differing, f'background ({l},{t})-({r},{b}) at 96 DPI: {len(differing)} pixels differ from Qt\'s, '
              f'the first at {differing[:1]}')
    return report(dpi, failures)


def report(dpi, failures):
    for failure in failures:
        print(f'FAIL at {dpi} DPI: {failure}', file=sys.stderr)
    if not failures:
        print(f'{dpi} DPI: size, mode boxes, tick boxes, caption and background as expected')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
