#!/usr/bin/python3
"""Reads a PNG on stdin and prints, as JSON, the share of its pixels that have each of the colours
given as arguments ("#RRGGBB")."""
import json
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402

data = sys.stdin.buffer.read()
pixbuf = GdkPixbuf.Pixbuf.new_from_stream(Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(data)), None)
width, height, stride, channels = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
pixels = pixbuf.get_pixels()
wanted = {bytes.fromhex(colour.lstrip("#")): colour for colour in sys.argv[1:]}
counts = dict.fromkeys(sys.argv[1:], 0)
for y in range(height):
    row = pixels[y * stride : y * stride + width * channels]
    for x in range(0, width * channels, channels):
        colour = wanted.get(row[x : x + 3])
        if colour is not None:
            counts[colour] += 1
print(json.dumps({colour: count / (width * height) for colour, count in counts.items()}))
