#!/usr/bin/python3
# An MPRIS player whose metadata a careless player might send: texts of the wrong type, a length
# that is a string, an album of megabytes, an art address that is a number and no usable track id.
# It says "Playing", answers every transport method and prints each call it gets ("Seek 12000000"),
# so a test can see what reached it. Runs on the session bus of its environment until killed.
import sys

from gi.repository import Gio, GLib

BUS_NAME = sys.argv[1] if len(sys.argv) > 1 else "org.mpris.MediaPlayer2.oddplayer"

XML = """
<node>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="PlayPause"/>
    <method name="Play"/>
    <method name="Pause"/>
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/>
    </method>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="s" access="read"/>
  </interface>
</node>
"""

NODE = Gio.DBusNodeInfo.new_for_xml(XML)


def get_property(_connection, _sender, _path, _interface, name):
    if name == "PlaybackStatus":
        return GLib.Variant("s", "Playing")
    if name == "Position":
        return GLib.Variant("s", "twelve seconds")
    if name == "Metadata":
        return GLib.Variant("a{sv}", {
            "xesam:title": GLib.Variant("i", 42),
            "xesam:artist": GLib.Variant("s", "Odd Artist"),
            "xesam:album": GLib.Variant("s", "A" * 3_000_000),
            "mpris:length": GLib.Variant("s", "long"),
            "mpris:artUrl": GLib.Variant("i", 7),
            "mpris:trackid": GLib.Variant("i", 1),
        })
    return None


def method_call(_connection, _sender, _path, _interface, method, parameters, invocation):
    print(method, *[str(p) for p in parameters.unpack()], flush=True)
    invocation.return_value(None)


def bus_acquired(connection, _name):
    connection.register_object("/org/mpris/MediaPlayer2", NODE.interfaces[0], method_call, get_property, None)


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE, bus_acquired, None,
                 lambda *_: loop.quit())
loop.run()
