#!/usr/bin/python3
"""Reads the desktop's clipboard as another program would: shows a small window, and once it has the
keyboard focus (a Wayland compositor offers the clipboard only to the focused client) prints the
clipboard's text as JSON (null when it holds no text) and ends. Works the same under X11."""
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

TIMEOUT_MS = 10000


def main():
    window = Gtk.Window(title="clipboard reader")
    window.set_default_size(200, 60)
    window.add(Gtk.Label(label="reading the clipboard"))
    answered = False

    def answer(_clipboard, text):
        nonlocal answered
        if answered:
            return
        answered = True
        print(json.dumps(text), flush=True)
        Gtk.main_quit()

    def on_focus(*_args):
        Gtk.Clipboard.get_default(window.get_display()).request_text(answer)
        return False

    def give_up():
        print("the reader's window got no focus", file=sys.stderr, flush=True)
        Gtk.main_quit()
        return False

    window.connect("focus-in-event", on_focus)
    GLib.timeout_add(TIMEOUT_MS, give_up)
    window.show_all()
    window.present()
    Gtk.main()
    sys.exit(0 if answered else 1)


main()
