#!/usr/bin/env python3
"""Clicks the left button at each place given ("X,Y"), all through XTEST in
one request to the X server, so that they reach Wine within a millisecond of
each other however busy the machine is: xdotool, one command after another,
takes a second for seven clicks on a busy machine.
    clicks.py 340,160 420,210 ..."""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

places = [tuple(int(n) for n in arg.split(",")) for arg in sys.argv[1:]]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("clicks.py: cannot open the display")
for x, y in places:
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
x11.XSync(display, 0)
x11.XCloseDisplay(display)
