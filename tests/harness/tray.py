"""Talking to the program's tray item over the private session bus, as a
desktop's tray would: StatusNotifierItem for the item, dbusmenu for its menu."""

from __future__ import annotations

from gi.repository import Gio, GLib


def connect(desktop) -> Gio.DBusConnection:
    return Gio.DBusConnection.new_for_address_sync(
        desktop.env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def _call(bus, name, path, interface, method, args, reply):
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 10000, None).unpack()


def menu_items(bus, name: str, path: str) -> tuple[str, list[tuple[int, dict]]]:
    """The item's menu path and its top-level entries as (id, properties)."""
    (menu_path,) = _call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")
    _, (_, _, children) = _call(bus, name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                                GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    return menu_path, [(child[0], child[1]) for child in children]


def click(bus, name: str, menu_path: str, item_id: int) -> None:
    """Sends a "clicked" event. The process may end before it answers."""
    try:
        bus.call_sync(name, menu_path, "com.canonical.dbusmenu", "Event",
                      GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("s", ""), 0)), None,
                      Gio.DBusCallFlags.NONE, 10000, None)
    except GLib.Error as error:
        if "NoReply" not in str(error):
            raise


def has_owner(bus, name: str) -> bool:
    (owned,) = _call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                     GLib.Variant("(s)", (name,)), "(b)")
    return owned


def choose_quit(desktop, item: tuple[str, str] | None = None) -> None:
    """Chooses "Quit" in the menu of ``item`` (bus name, object path), by
    default the item that registered first."""
    name, path = item or desktop.registered_item()
    bus = connect(desktop)
    menu_path, items = menu_items(bus, name, path)
    (quit_id,) = [item_id for item_id, props in items if props.get("label") == "Quit"]
    click(bus, name, menu_path, quit_id)
