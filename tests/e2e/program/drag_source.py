#!/usr/bin/env python3
"""A small window at the screen's top left with one button per item, stacked from the top, each
dragging its item as a text/uri-list: a file given by its path, or an address as it is. Prints
"asked N" when a target asks for item N's list and "ended N" when its drag ends.

usage: drag_source.py <file or address>...
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


window = Gtk.Window(title="drag source")
window.set_default_size(200, 100 * (len(sys.argv) - 1))
window.move(0, 0)
column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, homogeneous=True)
for number, item in enumerate(sys.argv[1:]):
    uri = item if "://" in item else GLib.filename_to_uri(item, None)
    button = Gtk.Button(label=f"drag {number}")
    button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                           [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)

    def data_get(widget, context, data, info, time, uri=uri, number=number):
        data.set_uris([uri])
        say(f"asked {number}")

    button.connect("drag-data-get", data_get)
    button.connect("drag-end", lambda widget, context, number=number: say(f"ended {number}"))
    column.pack_start(button, True, True, 0)
window.add(column)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
