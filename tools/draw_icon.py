#!/usr/bin/env python3
"""Draws the window's 32x32, 16-colour icon as XPM text (window/toriv.xpm).

A calendar page: navy binding rings, a red header with "F1" in white, and a
grid of days, Sunday red and Saturday blue, with one race weekend (Friday,
Saturday and the next Sunday) in the calendar's light green.

The committed window/toriv.xpm is this script's output; the window builds it
in, and the package's icons are drawn from it. After a change here:

    python3 tools/draw_icon.py > window/toriv.xpm

The test icon_matches_its_script runs `draw_icon.py --check window/toriv.xpm`,
which fails when the two differ.
"""
import sys

W = H = 32
PALETTE = {'.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'r': '#FF0000', 'y': '#FFFFC0',
           'g': '#80FF80', 'b': '#0000C0', 'n': '#000080', 'G': '#808080'}

img = [['.'] * W for _ in range(H)]


def rect(x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = c


def glyph(rows, x0, y0):
    for dy, row in enumerate(rows):
        for dx, ch in enumerate(row):
            if ch == '1':
                img[y0 + dy][x0 + dx] = 'w'


rect(2, 4, 29, 30, 'k')
rect(3, 5, 28, 29, 'y')
rect(3, 5, 28, 12, 'r')
for x in (8, 15, 22):
    rect(x, 2, x + 1, 6, 'n')
glyph(["11111", "10000", "10000", "11110", "10000", "10000", "10000"], 10, 6)
glyph(["00100", "01100", "00100", "00100", "00100", "00100", "01110"], 17, 6)
for r in range(4):
    for c in range(7):
        x, y = 5 + c * 3, 15 + r * 4
        race = (r == 2 and c in (5, 6)) or (r == 3 and c == 0)
        colour = 'g' if race else 'r' if c == 0 else 'b' if c == 6 else 'G'
        rect(x, y, x + 1, y + 2, colour)

used = sorted({ch for row in img for ch in row})
assert len(used) <= 16
out = ['/* XPM */',
       '/* Drawn by tools/draw_icon.py; edit that and run',
       '   python3 tools/draw_icon.py > window/toriv.xpm */',
       'static const char *const toriv_icon[] = {', f'"{W} {H} {len(used)} 1",']
out += [f'"{ch} c {PALETTE[ch]}",' for ch in used]
out += ['"' + ''.join(row) + '"' + (',' if i < H - 1 else '') for i, row in enumerate(img)]
out.append('};')
text = '\n'.join(out) + '\n'

if len(sys.argv) == 3 and sys.argv[1] == '--check':
    with open(sys.argv[2], encoding='ascii', newline='') as f:
        if f.read() != text:
            sys.exit(f'{sys.argv[2]} is not what tools/draw_icon.py draws; '
                     'run: python3 tools/draw_icon.py > window/toriv.xpm')
elif len(sys.argv) == 1:
    sys.stdout.write(text)
else:
    sys.exit('usage: draw_icon.py [--check FILE]')
