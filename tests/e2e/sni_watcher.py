#!/usr/bin/env python3
"""A tiny StatusNotifierWatcher (and host) on the session bus, for the end-to-end tests.

It owns org.kde.StatusNotifierWatcher, records the items that register, and answers one JSON line
on standard output for each command line on standard input:
  items              {"items": ["BUS/PATH", ...]}
  props              the item's properties: {"Title": ..., "IconName": ..., ...}
  menu               {"entries": [{"id", "label", "type", "toggle-type", "toggle-state",
                                   "enabled", "visible"}, ...]}  (top level, in order)
  click LABEL        sends the dbusmenu "clicked" event to the entry with that label
  secondary          the middle click on the icon (SecondaryActivate)
It prints "ready" once it owns the name, and leaves when standard input closes.
"""
import json
import os
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = []  # (bus name, object path)
loop = GLib.MainLoop()


def say(value):
    sys.stdout.write((value if isinstance(value, str) else json.dumps(value)) + "\n")
    sys.stdout.flush()


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = params.unpack()
        # An item names either its object path (then the caller is its bus name) or a bus name.
        entry = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        if entry not in items:
            items.append(entry)
        conn.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                         GLib.Variant("(s)", (entry[0] + entry[1],)))
    invocation.return_value(None)


def on_get(conn, sender, path, iface, prop):
    if prop == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", [b + p for b, p in items])
    if prop == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def call(name, path, iface, method, args, reply):
    return bus.call_sync(name, path, iface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def item_props():
    name, path = items[0]
    (props,) = call(name, path, "org.freedesktop.DBus.Properties", "GetAll",
                    GLib.Variant("(s)", (ITEM,)), "(a{sv})").unpack()
    return props


def menu_entries():
    name, path = items[0]
    menu_path = item_props()["Menu"]
    _, layout = call(name, menu_path, MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])),
                     "(u(ia{sv}av))").unpack()
    out = []
    for child in layout[2]:
        cid, props, _ = child
        out.append({
            "id": cid,
            "label": props.get("label", ""),
            "type": props.get("type", "standard"),
            "toggle-type": props.get("toggle-type", ""),
            "toggle-state": props.get("toggle-state", -1),
            "enabled": props.get("enabled", True),
            "visible": props.get("visible", True),
        })
    return name, menu_path, out


def handle(line):
    cmd, _, rest = line.partition(" ")
    if cmd == "items":
        return {"items": [b + p for b, p in items]}
    if not items:
        return {"error": "no item registered"}
    if cmd == "props":
        return {k: v for k, v in item_props().items() if isinstance(v, (str, int, bool))}
    if cmd == "menu":
        return {"entries": menu_entries()[2]}
    if cmd == "click":
        name, menu_path, entries = menu_entries()
        match = [e for e in entries if e["label"] == rest]
        if not match:
            return {"error": "no entry " + rest}
        call(name, menu_path, MENU, "Event",
             GLib.Variant("(isvu)", (match[0]["id"], "clicked", GLib.Variant("i", 0), 0)), None)
        return {"ok": True}
    if cmd == "secondary":
        name, path = items[0]
        call(name, path, ITEM, "SecondaryActivate", GLib.Variant("(ii)", (0, 0)), None)
        return {"ok": True}
    return {"error": "unknown command " + cmd}


pending = b""


def on_input(fd, cond):
    global pending
    data = os.read(fd, 4096) if cond & GLib.IO_IN else b""
    if not data:
        loop.quit()
        return False
    pending += data
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        try:
            say(handle(line.decode("utf-8").strip()))
        except GLib.Error as e:
            say({"error": e.message})
    return True


node = Gio.DBusNodeInfo.new_for_xml(XML)
bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)
Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                               lambda *a: say("ready"), lambda *a: (say("lost"), loop.quit()))
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
