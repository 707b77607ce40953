#!/usr/bin/python3
"""A stand-in for the desktop's file manager on a private session bus: it owns
org.freedesktop.FileManager1 and appends "METHOD URI" lines for every call to the log file named
as its only argument. scripts/test-peers.sh starts it once per test run."""
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>
"""


def main():
    log = sys.argv[1]
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]

    def on_call(_conn, _sender, _path, _iface, method, params, invocation):
        uris, _startup = params.unpack()
        with open(log, "a", encoding="utf-8") as out:
            for uri in uris:
                out.write(f"{method} {uri}\n")
        invocation.return_value(None)

    def on_bus(conn, _name):
        conn.register_object("/org/freedesktop/FileManager1", info, on_call, None, None)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE, on_bus, None, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
