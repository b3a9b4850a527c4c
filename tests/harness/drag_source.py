#!/usr/bin/env python3
"""A window a test drags from, as a file manager or a browser would.

Run: python3 drag_source.py X Y URI. Shows a 120x120 window at (X, Y) that
offers URI as text/uri-list and text/plain when dragged; prints "READY" once
it is shown, then "FAILED <reason>" when no target took the drop and "ENDED"
when the drag is over.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

x, y, uri = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]


def say(text: str) -> None:
    print(text, flush=True)


window = Gtk.Window(title="drag source")
window.set_decorated(False)
window.set_default_size(120, 120)
window.move(x, y)
box = Gtk.EventBox()
box.add(Gtk.Label(label="drag me"))
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                    [Gtk.TargetEntry.new("text/uri-list", 0, 0), Gtk.TargetEntry.new("text/plain", 0, 1)],
                    Gdk.DragAction.COPY | Gdk.DragAction.LINK | Gdk.DragAction.MOVE)
box.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris([uri]) if info == 0
            else data.set_text(uri, -1))
box.connect("drag-failed", lambda widget, context, result: say(f"FAILED {result.value_nick}") and False)
box.connect("drag-end", lambda widget, context: say("ENDED"))
window.connect("map-event", lambda *args: say("READY"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
