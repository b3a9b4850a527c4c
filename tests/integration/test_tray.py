"""The tray icon through the real StatusNotifierItem and dbusmenu protocols."""

import os
import unittest

from gi.repository import Gio, GLib

import harness
from harness import shell


def bus_for(desktop):
    return Gio.DBusConnection.new_for_address_sync(
        desktop.env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def call(bus, name, path, interface, method, args, reply):
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 10000, None).unpack()


def menu_items(bus, name, path):
    """[(id, properties)] of the item menu's top level."""
    (menu_path,) = call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")
    _, (_, _, children) = call(bus, name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                               GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    return menu_path, [(child[0], child[1]) for child in children]


def click(bus, name, menu_path, item_id):
    bus.call_sync(name, menu_path, "com.canonical.dbusmenu", "Event",
                  GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("s", ""), 0)), None,
                  Gio.DBusCallFlags.NONE, 10000, None)


def has_owner(bus, name):
    (owned,) = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                    GLib.Variant("(s)", (name,)), "(b)")
    return owned


class TrayTest(unittest.TestCase):
    def test_the_menu_holds_only_quit_and_choosing_it_ends_with_status_zero(self):
        with shell.desktop() as desktop, desktop.program() as program:
            name, path = desktop.registered_item()
            bus = bus_for(desktop)
            menu_path, items = menu_items(bus, name, path)
            self.assertEqual([props.get("label") for _, props in items], ["Quit"])
            quit_id = items[0][0]

            # Other identifiers, and the menu's root, do nothing.
            for other in (0, quit_id + 1000):
                with self.subTest(item=other):
                    try:
                        click(bus, name, menu_path, other)
                    except GLib.Error:
                        pass  # an unknown id may be refused; either way nothing happens
                    self.assertIsNone(program.process.poll())
                    self.assertTrue(has_owner(bus, name))

            try:
                click(bus, name, menu_path, quit_id)
            except GLib.Error as error:
                self.assertIn("NoReply", str(error))  # the process ends before it answers
            self.assertEqual(program.wait_exit(), 0)
            harness.wait_until(lambda: not has_owner(bus, name), message="the tray item to leave the bus")

    def test_the_icon_appears_only_after_the_screenshot_is_written(self):
        with shell.desktop() as desktop, desktop.program():
            desktop.registered_item()
            self.assertTrue(os.path.getsize(os.path.join(desktop.tmp, "screenshot.png")) > 0)


if __name__ == "__main__":
    unittest.main()
