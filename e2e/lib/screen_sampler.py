#!/usr/bin/python3
"""Samples the whole X screen as fast as it can, as a user would see it, and prints one line per
frame: the number of white blocks in it (16 x 16 pixel squares whose sampled pixels are all near
white; text and thin lines never fill one). Ends when its standard input closes; then writes the
frame with the most white blocks to the PNG file named by its argument."""
import json
import sys
import threading

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

BLOCK = 16
STEP = 4  # sampled pixels per block: (BLOCK / STEP) ** 2
NEAR_WHITE = 230


def white_blocks(pixbuf):
    data = pixbuf.get_pixels()
    channels, stride = pixbuf.get_n_channels(), pixbuf.get_rowstride()
    columns = pixbuf.get_width() // BLOCK
    count = 0
    for top in range(0, pixbuf.get_height() - BLOCK + 1, BLOCK):
        white = [True] * columns
        for y in range(top, top + BLOCK, STEP):
            row = y * stride
            for column in range(columns):
                if not white[column]:
                    continue
                for x in range(column * BLOCK, (column + 1) * BLOCK, STEP):
                    i = row + x * channels
                    if data[i] < NEAR_WHITE or data[i + 1] < NEAR_WHITE or data[i + 2] < NEAR_WHITE:
                        white[column] = False
                        break
        count += sum(white)
    return count


def main():
    stopped = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), stopped.set()), daemon=True).start()
    root = Gdk.get_default_root_window()
    worst, worst_count, frame = None, -1, 0
    while not stopped.is_set():
        pixbuf = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
        count = white_blocks(pixbuf)
        frame += 1
        print(json.dumps({"frame": frame, "whiteBlocks": count}), flush=True)
        if count > worst_count:
            worst, worst_count = pixbuf, count
    if worst is not None and len(sys.argv) > 1:
        worst.savev(sys.argv[1], "png", [], [])


if __name__ == "__main__":
    main()
