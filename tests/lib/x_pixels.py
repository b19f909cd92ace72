#!/usr/bin/env python3
"""x_pixels.py WINDOW X,Y...: the colour of each pixel of an X window, as
RRGGBB on a line of its own, read through Xlib from the display in $DISPLAY
(a 24-bit TrueColor visual, as Xvfb gives). Uses only the standard library
and libX11, so that nothing else need be installed to look at the real
window."""
import ctypes
import ctypes.util
import sys

xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
ALL_PLANES = (1 << 64) - 1
Z_PIXMAP = 2

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("x_pixels.py: cannot open the display")
window = int(sys.argv[1], 0)
for point in sys.argv[2:]:
    x, y = (int(v) for v in point.split(","))
    image = xlib.XGetImage(display, window, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit(f"x_pixels.py: no image of {point} in window {sys.argv[1]}")
    print("%06x" % (xlib.XGetPixel(image, 0, 0) & 0xFFFFFF))
