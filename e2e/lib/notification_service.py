#!/usr/bin/python3
"""A stand-in desktop notification service for the whole-app tests: owns
org.freedesktop.Notifications on the session bus, reads markup in bodies as a desktop's does,
and records every Notify call. Prints "ready" once it owns the name and one line
"notify <JSON>" per notification ({"id", "app", "summary", "body", "actions"}). A line
"click <id>" on standard input emits ActionInvoked(id, "default"), as a click on the
notification does. Ends on SIGTERM or at the end of its input."""
import json
import signal
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>"""

state = {"next_id": 1, "connection": None}


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body", "body-markup"],)))
    elif method == "Notify":
        app, _replaces, _icon, summary, body, actions, _hints, _timeout = parameters.unpack()
        notification_id = state["next_id"]
        state["next_id"] += 1
        record = {"id": notification_id, "app": app, "summary": summary, "body": body, "actions": actions}
        print("notify", json.dumps(record), flush=True)
        invocation.return_value(GLib.Variant("(u)", (notification_id,)))
    elif method == "CloseNotification":
        invocation.return_value(None)
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "tests", "1", "1.2")))
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_input(channel, _condition):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if len(words) == 2 and words[0] == "click" and words[1].isdigit():
        state["connection"].emit_signal(
            None, PATH, NAME, "ActionInvoked", GLib.Variant("(us)", (int(words[1]), "default")))
        state["connection"].flush_sync(None)
        print("clicked", words[1], flush=True)
    return True


def on_bus(connection, _name):
    state["connection"] = connection
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object(PATH, info, on_call, None, None)


loop = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus,
                 lambda *_: print("ready", flush=True),
                 lambda *_: (print("name lost", flush=True), loop.quit()))
loop.run()
