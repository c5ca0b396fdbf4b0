#!/usr/bin/env python3
"""A minimal tray host on the session bus, for the end-to-end test.

It owns org.kde.StatusNotifierWatcher, so the agent's tray icon registers with it, and clicks menu
items over dbusmenu as a user would. Talks over stdio, one line each:
  out  "ready"                          the watcher name is owned
  out  "registered <bus name> <path>"   a tray item registered
  in   "click <label>"                  click the menu item with that label
  out  "clicked <id>" | "error <text>"
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        if service.startswith("/"):
            name, path = sender, service
        else:
            name, path = service, "/StatusNotifierItem"
        self.items.append((name, path))
        self.StatusNotifierItemRegistered(name + path)
        say("registered %s %s" % (name, path))

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.GetAll(interface)[prop]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([n + p for n, p in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    def click(self, label):
        if not self.items:
            raise RuntimeError("no tray item registered")
        name, path = self.items[-1]
        item = self.bus.get_object(name, path)
        menu_path = item.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
        menu = dbus.Interface(self.bus.get_object(name, menu_path), MENU)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"))
        found = find(layout, label)
        if found is None:
            raise RuntimeError("no menu item %r" % label)
        menu.Event(found, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
        return found


def find(node, label):
    ident, props, children = node
    if str(props.get("label", "")).replace("_", "") == label:
        return int(ident)
    for child in children:
        hit = find(child, label)
        if hit is not None:
            return hit
    return None


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    if bus.request_name(WATCHER) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        say("error watcher name taken")
        return 1
    loop = GLib.MainLoop()

    def on_stdin(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        command, _, argument = line.strip().partition(" ")
        if command == "click":
            try:
                say("clicked %d" % watcher.click(argument))
            except Exception as e:  # the test reads the failure from the reply line
                say("error " + str(e).replace("\n", " "))
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_stdin)
    say("ready")
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
