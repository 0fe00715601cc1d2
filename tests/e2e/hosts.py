"""The real tray hosts of today's Linux desktops, each in a session of its own: a private
Xvfb display, a private session bus and a private home. The host process can be started
late, stopped and started again, while the program keeps running.

- trayer: an XEmbed tray (harness.Display's own);
- status-notifier-watcher with gtk-sni-tray-standalone: a status-notifier (SNI) host on X11;
- xfce4-panel with its systray plugin, configured by an xfconf file in the private home;
- sway (its X11 backend inside Xvfb) with waybar: an SNI host on Wayland. sway refuses to
  run as root, so the whole session, the program included, runs as the user nobody;
- KDE Plasma 5.27 on X11: kded5 runs the watcher, plasmashell draws the panel at the bottom;
- GNOME Shell 43 on X11 with the AppIndicator extension, which draws the item's exported
  menu for both buttons.
- KWin (kwin_wayland with its virtual backend, no screen) with plasmashell: Plasma's tray on
  Wayland, talked to only through the bus;
- GNOME Shell on Wayland (headless, one virtual monitor) with the AppIndicator extension;
  the program runs on its Xwayland there, as GNOME has no clipboard control for Wayland
  programs.

Every process a host starts is checked when it ends: it must still have been running when
it was asked to end, and end cleanly then. What the tests talk to the item with is what a
host uses: the watcher's RegisteredStatusNotifierItems, the item's properties and methods,
and the com.canonical.dbusmenu calls, all through gdbus.
"""
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
from collections import namedtuple
from pathlib import Path

import gvariant
import harness

NOBODY = 65534
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
WATCHER = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
# The panel's colour where the host lets us choose it: the icon is what differs from it.
PANEL_COLOUR = "#d0d0d0"
PANEL_HEIGHT = 30
# A process that was asked to end may report it by its status or by the signal (KWin by
# the signal's number; GNOME Shell is ended by SIGINT, as its own end on SIGTERM crashes).
CLEAN_END = (0, -signal.SIGTERM, 128 + signal.SIGTERM, signal.SIGTERM, -signal.SIGINT,
             128 + signal.SIGINT)

# The type of copied text that programs offer first.
TEXT = "text/plain;charset=utf-8"
# One entry of an exported menu: its id, its properties, its entries.
MenuNode = namedtuple("MenuNode", "id props children")


class Session:
    """The private display, bus and home one host and the program share."""

    def __init__(self, workdir, user=None):
        self.dir = Path(workdir)
        self.wrapper = AS_NOBODY if user == NOBODY else []
        self.home = self.dir / "home"
        self.runtime = self.dir / "run"
        self.home.mkdir(parents=True, exist_ok=True)
        self.runtime.mkdir(mode=0o700, exist_ok=True)
        self.processes = []  # (name, Popen, how to end it or None), in start order
        self.problems = []
        # Programs the bus starts for a desktop's shell (Plasma's activity manager, …): they
        # outlive the shell and are asked to end with the session.
        self.bus_helpers = ()
        self.display = harness.Display(trayer=False)
        self.env = dict(self.display.env, HOME=str(self.home),
                        XDG_CONFIG_HOME=str(self.home / ".config"),
                        XDG_RUNTIME_DIR=str(self.runtime))
        for name in ("SESSION_MANAGER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                     "XDG_SESSION_TYPE"):
            self.env.pop(name, None)
        harness.shadow_bus_services(self.runtime)
        if user is not None:
            self.give_to_user(self.dir)
        self.bus = self.spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                              "--nopidfile",
                                              f"--address=unix:path={self.runtime / 'bus'}"])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={self.runtime / 'bus'}"
        try:
            harness.wait_for(lambda: self.gdbus("call", "--session", "-d", "org.freedesktop.DBus",
                                                "-o", "/", "-m", "org.freedesktop.DBus.GetId",
                                                check=False), what="the session bus")
        except TimeoutError:
            self.close()
            raise

    def give_to_user(self, path):
        subprocess.run(["chown", "-R", f"{NOBODY}:{NOBODY}", str(path)], check=True)

    def spawn(self, name, args, env=None, log=None, how=None):
        path = log or self.dir / f"{name}.log"
        out = open(path, "ab")
        proc = subprocess.Popen(self.wrapper + list(args), env=env or self.env, cwd=self.dir,
                                stdout=out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL)
        out.close()
        proc.log_path = path
        self.processes.append((name, proc, how))
        return proc

    @staticmethod
    def said(proc):
        """The end of what a process of the session wrote."""
        try:
            text = Path(proc.log_path).read_bytes().decode("utf-8", "replace").strip()
        except OSError:
            return ""
        return text[-600:]

    def ended(self):
        """What the processes of the session that have ended by themselves were and said."""
        return [f"{name} ended with status {proc.poll()}: {self.said(proc)!r}"
                for name, proc, _ in self.processes if proc.poll() is not None]

    def forget(self, proc):
        """Takes a process that has ended from the session's list, as if never started."""
        self.processes = [entry for entry in self.processes if entry[1] is not proc]

    def end(self, proc):
        """Ends one process that must still be running (by its own way of ending, if it
        has one); notes any unclean end."""
        name, how = next((n, h) for n, p, h in self.processes if p is proc)
        status = proc.poll()
        if status is not None:
            self.problems.append(f"{name} had ended by itself with status {status}: "
                                 f"{self.said(proc)!r}")
        else:
            if how:
                how()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    pass
            harness.end_process(proc)
            if proc.returncode not in CLEAN_END:
                self.problems.append(f"{name} ended with status {proc.returncode}")
        self.processes = [entry for entry in self.processes if entry[1] is not proc]

    def gdbus(self, *args, check=True, timeout=20):
        out = subprocess.run(self.wrapper + ["gdbus", *args], env=self.env, capture_output=True,
                             text=True, timeout=timeout)
        if out.returncode != 0:
            if check:
                raise RuntimeError(f"gdbus {' '.join(args)}: {out.stderr.strip()}")
            return None
        return out.stdout.strip() or "()"

    def call(self, dest, path, method, *args, timeout=20):
        return gvariant.parse(self.gdbus("call", "--session", "-d", dest, "-o", path,
                                         "-m", method, *map(str, args), timeout=timeout))

    def has_name(self, name):
        try:
            return self.call("org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner",
                             name)[0]
        except RuntimeError:
            return False

    def leftovers(self):
        """Processes still running with this session's home: what a host left behind."""
        marker = f"HOME={self.home}".encode()
        found = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                if marker in (entry / "environ").read_bytes().split(b"\0"):
                    found.append(int(entry.name))
            except OSError:
                pass
        return found

    def close(self):
        for _, proc, _ in reversed(list(self.processes)):
            self.end(proc)
        for pid in self.leftovers():
            try:
                if (Path("/proc") / str(pid) / "comm").read_text().strip() in self.bus_helpers:
                    os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
        # What the bus started for the host (xfconfd) ends with the bus, a moment later.
        try:
            harness.wait_for(lambda: not self.leftovers(), timeout=10, what="no leftovers")
        except TimeoutError:
            for pid in self.leftovers():
                try:
                    command = (Path("/proc") / str(pid) / "cmdline").read_bytes()
                except OSError:
                    command = b""
                name = command.split(b"\0")[0].decode(errors="replace")
                self.problems.append(f"process {pid} ({name}) was left running")
                os.kill(pid, signal.SIGKILL)
        self.display.close()
        return self.problems

    # --- status-notifier items ------------------------------------------------------------
    def host_registered(self):
        """Whether a watcher runs with a host registered: what the program asks before it
        makes a status-notifier item."""
        props = self.gdbus("call", "--session", "-d", WATCHER[0], "-o", WATCHER[1],
                           "-m", "org.freedesktop.DBus.Properties.Get", WATCHER[0],
                           "IsStatusNotifierHostRegistered", check=False)
        return props is not None and "true" in props

    def items(self):
        """The items the watcher knows, as (bus name, object path)."""
        try:
            found = self.call(*WATCHER, "org.freedesktop.DBus.Properties.Get",
                              WATCHER[0], "RegisteredStatusNotifierItems")[0]
        except RuntimeError:
            return []
        items = []
        for entry in found:
            # "service", "service/path", or GNOME's "service@/path".
            service, at, path = entry.partition("@")
            if not at:
                service, slash, path = entry.partition("/")
                path = slash + path
            items.append(SniItem(self, service, path or "/StatusNotifierItem"))
        return items


class SniItem:
    def __init__(self, session, service, path):
        self.session, self.service, self.path = session, service, path

    def props(self):
        return self.session.call(self.service, self.path, "org.freedesktop.DBus.Properties.GetAll",
                                 ITEM_INTERFACE)[0]

    def call(self, method, *args, timeout=20):
        return self.session.call(self.service, self.path, f"{ITEM_INTERFACE}.{method}", *args,
                                 timeout=timeout)

    def menu_call(self, method, *args):
        return self.session.call(self.service, self.props()["Menu"], f"{MENU_INTERFACE}.{method}",
                                 *args)

    def layout(self):
        """The exported menu as a MenuNode tree."""
        _, root = self.menu_call("GetLayout", 0, "int32 -1", "@as []")
        return _node(root)

    def choose(self, *captions):
        """Picks an entry of the exported menu as a host does: each menu on the way is told
        it is about to show and read afresh, then the entry gets a "clicked" event."""
        menu_id = 0
        for depth in range(len(captions)):
            self.menu_call("AboutToShow", menu_id)
            node = self.layout()
            for caption in captions[:depth + 1]:
                node = find_entry(node, caption)
            menu_id = node.id
        self.menu_call("Event", node.id, "clicked", "<int32 0>", 0)

def _node(value):
    entry_id, props, children = value
    return MenuNode(entry_id, props, [_node(c) for c in children])


def find_entry(node, caption):
    for child in node.children:
        if child.props.get("label", "").replace("_", "") == caption:
            return child
    raise AssertionError(f"{caption} is not in the exported menu")


def entries(node):
    """(label, enabled, toggle state or None) of each entry of a menu; separators as '-'."""
    out = []
    for child in node.children:
        props = child.props
        if props.get("type") == "separator":
            out.append("-")
            continue
        state = props.get("toggle-state") if props.get("toggle-type") else None
        out.append((props.get("label", "").replace("_", ""), props.get("enabled", True), state))
    return out


# --- the hosts ------------------------------------------------------------------------------
class HostEnded(RuntimeError):
    """A host's process ended before the host came up."""


class Host:
    """One tray host in its session. name: the row's name; sni: whether the program's icon
    becomes a status-notifier item (else an XEmbed icon); wayland: whether the program runs
    on Wayland; menu_keys: whether the menus drawn take the keyboard."""
    name = "host"
    sni = True
    wayland = False
    menu_keys = True
    user = None
    # The button whose click pops the program's settings menu.
    settings_button = 1
    # Whether the host draws the item's exported menu (swaybar draws none: it asks the
    # program with ContextMenu).
    draws_menus = True
    # Whether a double click sends Activate alone (GNOME), and so the settings menu.
    double_click_settings = False
    # Whether the tests can see and click the screen (else only the bus).
    screen = True

    def __init__(self, workdir):
        self.session = Session(workdir, self.user)
        self.display = self.session.display
        self.running = False

    @property
    def env(self):
        return self.session.env

    def program_env(self):
        """What the program's environment takes from the session."""
        return {"DISPLAY": self.env["DISPLAY"],
                "DBUS_SESSION_BUS_ADDRESS": self.env["DBUS_SESSION_BUS_ADDRESS"]}

    def prepare(self):
        """Starts what is the desktop rather than its tray (sway), for a tray that comes
        late; the X11 hosts need nothing but the display."""

    def start(self):
        self._start()
        self.running = True
        # A host that ends at its start fails at once, with what it said.
        harness.wait_for(lambda: self.ready() or self.session.ended(), timeout=60,
                         what=f"{self.name} to be ready")
        if not self.ready():
            raise HostEnded(f"{self.name} did not come up: {'; '.join(self.session.ended())}")
        return self

    def stop(self):
        self._stop()
        self.running = False

    def restart(self):
        self.stop()
        self.start()

    def close(self):
        return self.session.close()

    # --- where the icon is ----------------------------------------------------------------
    def panel(self):
        """(x, y, w, h) of the panel that shows the icons."""
        raise NotImplementedError

    def icon_rect(self):
        """(x, y, w, h) of the one icon in the panel, or None: what in the panel differs
        from its background colour (the edges left out, where panels draw a border)."""
        x, y, w, h = self.panel()
        shot = self.display.region_shot(self.session.dir / "panel.png", (x, y, w, h))
        out = subprocess.run(["convert", str(shot), "-shave", "3x3", "-fuzz", "8%",
                              "-format", "%@", "info:"], capture_output=True, text=True)
        if out.returncode != 0 or "+" not in out.stdout:
            return None
        size, ix, iy = out.stdout.strip().split("+")
        iw, ih = map(int, size.split("x"))
        if iw < 8 or ih < 8 or iw >= w - 6:
            return None
        return x + 3 + int(ix), y + 3 + int(iy), iw, ih

    def settled_icon_rect(self, timeout=30):
        """The icon's place once the panel has laid it out (the same twice in a row)."""
        last = [None]

        def same():
            now = self.icon_rect()
            settled = now is not None and now == last[0]
            last[0] = now
            return now if settled else None
        return harness.wait_for(same, timeout=timeout, step=0.3, what="the icon in the panel")

    def click_icon(self, button):
        x, y, w, h = self.settled_icon_rect()
        self.display.click(x + w // 2, y + h // 2, button)

    def ready(self):
        """Whether the host can take an icon now."""
        return self.panel() is not None

    def _start(self):
        raise NotImplementedError

    def _stop(self):
        raise NotImplementedError


class TrayerHost(Host):
    name = "trayer"
    sni = False

    def start(self):
        # trayer now and then ends at its start on a busy machine (status 1, as the panel of
        # harness.Display does); a fresh one then comes up. Each such end is told.
        for attempt in range(1, 4):
            try:
                return super().start()
            except HostEnded as e:
                if attempt == 3 or self.proc.poll() is None:
                    raise
                print(f"\nhosts: {e}; trayer is started once more", file=sys.stderr)
                self.session.forget(self.proc)

    def _start(self):
        self.proc = self.session.spawn("trayer", [
            "trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
            "--height", "32", "--SetDockType", "true", "--transparent", "false",
            "--tint", "0xd0d0d0"])
        self.display.trayer = None  # ended by the session, which checks its status

    def _stop(self):
        self.session.end(self.proc)

    def panel(self):
        return self.display.panel()

    def icon_rect(self):
        icons = self.display.tray_icons()
        return icons[0] if icons else None


class GtkSniTrayHost(Host):
    name = "gtk-sni-tray"

    def _start(self):
        self.watcher = self.session.spawn("status-notifier-watcher", ["status-notifier-watcher"])
        harness.wait_for(lambda: self.session.has_name(WATCHER[0]), what="the watcher")
        self.tray = self.session.spawn("gtk-sni-tray-standalone", [
            "gtk-sni-tray-standalone", "--top", "--end", "--size", str(PANEL_HEIGHT),
            "--color", PANEL_COLOUR])

    def _stop(self):
        self.session.end(self.tray)
        self.session.end(self.watcher)

    def panel(self):
        return _x_window(self.display, '"gtk-sni-tray-standalone": ("gtk-sni-tray-standalone"',
                         min_width=100)


class XfcePanelHost(Host):
    name = "xfce4-panel"
    PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="background-style" type="uint" value="1"/>
      <property name="background-rgba" type="array">
        <value type="double" value="0.815686"/><value type="double" value="0.815686"/>
        <value type="double" value="0.815686"/><value type="double" value="1"/>
      </property>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
"""

    def __init__(self, workdir):
        super().__init__(workdir)
        xml = self.session.home / ".config/xfce4/xfconf/xfce-perchannel-xml"
        xml.mkdir(parents=True, exist_ok=True)
        (xml / "xfce4-panel.xml").write_text(self.PANEL_XML)

    def _start(self):
        # No window manager runs in the display: the panel is told not to wait for one.
        self.proc = self.session.spawn(
            "xfce4-panel", ["xfce4-panel", "--disable-wm-check"],
            how=lambda: subprocess.run(["xfce4-panel", "--quit"], env=self.env,
                                       capture_output=True, timeout=20))

    def _stop(self):
        self.session.end(self.proc)

    def panel(self):
        return _x_window(self.display, '"xfce4-panel": ("xfce4-panel"', min_width=100)

    def ready(self):
        # The systray plugin runs in a process of its own and takes the tray a moment after
        # the panel shows; a program started before that would see no tray yet.
        if self.panel() is None:
            return False
        return self.session.host_registered()


class WaylandSession:
    """What a Wayland host's session offers the tests besides the tray: the clipboard as
    other programs see it, through wl-clipboard and through an ordinary Qt program."""
    wayland = True
    # Whether wl-copy and wl-paste reach the clipboard (they need clipboard control or a
    # keyboard to take the focus with).
    wl_clipboard = True
    # Whether the compositor keeps the clipboard when its owner ends (Plasma's klipper does).
    keeps_clipboard = False
    # Whether a copy that offers no text stays on the clipboard as it is (Plasma's klipper
    # may put its last text back over it, at times for good).
    keeps_copies_without_text = True

    def wayland_env(self):
        env = dict(self.env, WAYLAND_DISPLAY=str(self.wayland_socket))
        env.pop("DISPLAY", None)
        return env

    def wl_copy(self, data, mime=None):
        """Copies as a Wayland program; wl-copy serves it in the background until another
        program copies."""
        args = ["wl-copy"] + (["--type", mime] if mime else [])
        subprocess.run(self.session.wrapper + args, input=data.encode(), env=self.wayland_env(),
                       timeout=20, check=True)
        # wl-copy leaves the copy to a process of its own, which takes the clipboard soon.
        harness.wait_for(lambda: self.wl_paste(mime or TEXT) == data, what="wl-copy's copy")
        self.settle_copy(data)

    def settle_copy(self, data):
        """Waits until a keeper of the clipboard, if the session has one, has taken a copy
        over."""

    def wl_paste(self, mime=None):
        """The clipboard's text as a Wayland program pastes it; None when it is empty."""
        args = ["wl-paste", "--no-newline"] + (["--type", mime] if mime else [])
        out = subprocess.run(self.session.wrapper + args, env=self.wayland_env(),
                             capture_output=True, timeout=20)
        return out.stdout.decode() if out.returncode == 0 else None

    def app_env(self):
        """Where an ordinary Qt program of the session runs."""
        return dict(self.wayland_env(), QT_QPA_PLATFORM="wayland")

    def app_copy(self, data, mime=None, hang=False):
        """A Qt program copies (once its window has the focus) and serves the copy until it
        is ended; returns the process."""
        args = [os.environ["KOROPON_CLIPBOARD_APP"], "hang" if hang else "copy", data]
        proc = subprocess.Popen(self.session.wrapper + args + ([mime] if mime else []),
                                env=self.app_env(), stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([proc.stdout], [], [], 30)
        if not ready or proc.stdout.readline().strip() != "copied":
            harness.end_process(proc)
            raise AssertionError(f"the Qt program did not copy (status {proc.poll()})")
        # Its copy reaches the compositor once its event loop runs on (one that never answers
        # is only seen to offer its types).
        harness.wait_for(lambda: (mime or TEXT) in self.clipboard_types() if hang
                         else self.pasted(mime or TEXT) == data,
                         what="the Qt program's copy on the clipboard")
        if not hang:
            self.settle_copy(data)
        return proc

    def pasted(self, mime):
        return self.wl_paste(mime)

    def compositor(self):
        """The compositor's process, which the tests may stop for a moment."""
        raise NotImplementedError

    def clipboard_types(self):
        """The types the clipboard offers now (asked without reading them)."""
        out = subprocess.run(self.session.wrapper + ["wl-paste", "--list-types"],
                             env=self.wayland_env(), capture_output=True, timeout=20)
        return out.stdout.decode().split() if out.returncode == 0 else []

    def app_paste(self):
        """The clipboard's text as a Qt program pastes it."""
        out = subprocess.run(self.session.wrapper + [os.environ["KOROPON_CLIPBOARD_APP"],
                                                      "paste"],
                             env=self.app_env(), capture_output=True, timeout=30)
        if out.returncode != 0:
            raise AssertionError(f"the Qt program could not paste (status {out.returncode})")
        return out.stdout.decode()


class SwayWaybarHost(WaylandSession, Host):
    name = "sway-waybar"
    wayland = True
    # sway gives the popups of a panel (a layer surface) no keyboard focus.
    menu_keys = False
    user = NOBODY
    # sway's X11 backend opens one window of this size at the top left of the display.
    OUTPUT = (1024, 768)
    SWAY_CONFIG = "output * bg #404040 solid_color\ndefault_border none\n"
    WAYBAR_CONFIG = ('{ "layer": "top", "position": "top", "height": %d, "modules-right": ["tray"],'
                     ' "tray": { "icon-size": 22, "spacing": 4 } }\n' % PANEL_HEIGHT)
    WAYBAR_STYLE = ("* { border: none; border-radius: 0; min-height: 0; }\n"
                    "window#waybar { background: %s; }\n" % PANEL_COLOUR)

    def __init__(self, workdir):
        super().__init__(workdir)
        config = self.session.home / ".config"
        (config / "waybar").mkdir(parents=True, exist_ok=True)
        (config / "waybar" / "config").write_text(self.WAYBAR_CONFIG)
        (config / "waybar" / "style.css").write_text(self.WAYBAR_STYLE)
        (config / "sway.conf").write_text(self.SWAY_CONFIG)
        self.session.give_to_user(self.session.home)
        self.wayland_socket = self.session.runtime / "wayland-1"
        self.sway = None

    def compositor(self):
        return self.sway

    def program_env(self):
        # The program keeps a runtime folder of its own: it names the compositor's socket.
        return {"WAYLAND_DISPLAY": str(self.wayland_socket), "QT_QPA_PLATFORM": "wayland",
                "DBUS_SESSION_BUS_ADDRESS": self.env["DBUS_SESSION_BUS_ADDRESS"]}

    def prepare(self):
        # sway is the session itself: it stays when the tray host (waybar) restarts.
        if self.sway is None:
            env = dict(self.env, WLR_BACKENDS="x11", WLR_RENDERER="pixman",
                       WLR_NO_HARDWARE_CURSORS="1", WLR_X11_OUTPUTS="1")
            # sway ends cleanly on its own exit command.
            self.sway = self.session.spawn(
                "sway", ["sway", "-c", str(self.session.home / ".config" / "sway.conf")],
                env=env, how=lambda: subprocess.run(
                    self.session.wrapper + ["swaymsg", "-s", str(self.ipc), "exit"],
                    env=self.env, capture_output=True, timeout=20))
            harness.wait_for(lambda: self.wayland_socket.exists() and self._ipc(),
                             timeout=30, what="sway")

    def _start(self):
        self.prepare()
        wenv = dict(self.env, WAYLAND_DISPLAY=str(self.wayland_socket))
        wenv.pop("DISPLAY", None)
        self.waybar = self.session.spawn("waybar", ["waybar"], env=wenv)

    def _ipc(self):
        sockets = list(self.session.runtime.glob("sway-ipc.*.sock"))
        if not sockets:
            return None
        self.ipc = sockets[0]
        return self.ipc

    def _stop(self):
        self.session.end(self.waybar)

    def app_ids(self):
        """The Wayland app ids of the windows sway shows."""
        out = subprocess.run(self.session.wrapper + ["swaymsg", "-s", str(self.ipc), "-r", "-t",
                                                     "get_tree"], env=self.env,
                             capture_output=True, text=True, timeout=20)
        ids, nodes = [], [json.loads(out.stdout)] if out.returncode == 0 else []
        while nodes:
            node = nodes.pop()
            if node.get("app_id"):
                ids.append(node["app_id"])
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return ids

    def sway_command(self, command):
        subprocess.run(self.session.wrapper + ["swaymsg", "-s", str(self.ipc), command],
                       env=self.env, capture_output=True, timeout=20, check=True)

    def panel(self):
        if self.sway is None or self.sway.poll() is not None:
            return None
        return 0, 0, self.OUTPUT[0], PANEL_HEIGHT

    def ready(self):
        # waybar's tray is up once it runs the watcher with a host registered.
        return self.session.host_registered()


def _icon_by_colour(display, rect, path):
    """(x, y, w, h) of the program's icon in a panel that shows other icons too: where the
    colours of its folder are, in a panel whose own icons and texts are grey; None when
    absent. Specks of colour that a font's smoothing leaves at a clock's digits are too small
    to count."""
    x, y, w, h = rect
    shot = display.region_shot(path, rect)
    # The folder's yellows and browns: saturated, of a hue from orange to yellow.
    out = subprocess.run(["convert", str(shot), "-alpha", "off", "-fx",
                          "saturation > 0.5 && hue > 0.07 && hue < 0.18 ? 1 : 0",
                          "-threshold", "50%", "-define", "connected-components:verbose=true",
                          "-connected-components", "8", "null:"],
                         capture_output=True, text=True)
    boxes = []
    for m in re.finditer(r"^\s*\d+: (\d+)x(\d+)\+(\d+)\+(\d+) \S+ (\d+) (?:srgb|gray)\((255|255,255,255)\)",
                         out.stdout, re.M):
        bw, bh, bx, by, area = map(int, m.groups()[:5])
        if area >= 20:
            boxes.append((bx, by, bx + bw, by + bh))
    if not boxes:
        return None
    left, top = min(b[0] for b in boxes), min(b[1] for b in boxes)
    right, bottom = max(b[2] for b in boxes), max(b[3] for b in boxes)
    if not (6 <= right - left <= 64 and 6 <= bottom - top <= 64):
        return None
    return x + left, y + top, right - left, bottom - top


class PlasmaHost(Host):
    """KDE Plasma 5.27 on X11, as its session starts it: kded5 with the watcher, then
    plasmashell with its default layout (a panel at the bottom, the tray beside the clock).
    No window manager runs; the program's menus and the panel's are popups."""
    name = "plasma"
    HELPERS = ("kactivitymanage", "kglobalaccel5", "kscreen_backend", "kwalletd5",
               "ksmserver", "kaccess", "baloo_file", "kdeconnectd", "xembedsniproxy",
               "plasma_waitforn")

    def __init__(self, workdir):
        super().__init__(workdir)
        self.session.bus_helpers = self.HELPERS
        self.env.update(XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true",
                        KDE_SESSION_VERSION="5", QT_QPA_PLATFORM="xcb")
        # Away from the panel's launcher at the bottom left, whose tooltip would come up.
        display = self.display
        # (The pause is the gesture's own timing: pointer pacing, as a hand moves.)
        display.park_pointer = lambda: (display.run("xdotool", "mousemove", "640", "300"),
                                        __import__("time").sleep(0.1))
        self.kded = self.shell = None

    def _start(self):
        if self.kded is None:
            self.kded = self.session.spawn("kded5", ["kded5"])
            harness.wait_for(lambda: self.session.has_name("org.kde.kded5"), timeout=60,
                             what="kded5")
            # The session's start asks kded5 for its modules; the watcher is one of them.
            self.session.call("org.kde.kded5", "/kded", "org.kde.kded5.loadModule",
                              "statusnotifierwatcher")
            harness.wait_for(lambda: self.session.has_name(WATCHER[0]), what="the watcher")
        self.shell = self.session.spawn("plasmashell", ["plasmashell", "--no-respawn"])

    def _stop(self):
        # What restarts is the shell, the panel (a crash, an update, plasmashell --replace);
        # the watcher in kded5 stays.
        self.session.end(self.shell)

    def panel(self):
        return _x_window(self.display, '"Plasma": ("plasmashell" "plasmashell")', min_width=300)

    def icon_rect(self):
        # The tray's half of the panel: the task manager at the left shows coloured icons.
        panel = self.panel()
        if panel is None:
            return None
        x, y, w, h = panel
        return _icon_by_colour(self.display, (x + w // 2, y, w - w // 2, h),
                               self.session.dir / "panel.png")

    def ready(self):
        if self.panel() is None:
            return False
        return self.session.host_registered()


class GnomeShellHost(Host):
    """GNOME Shell 43 on X11 (its own window and compositing manager) with the AppIndicator
    extension, on a private session bus and a private bus in place of the system bus. The
    extension runs the watcher and draws the exported menu for both buttons, a submenu
    inline; its middle click is SecondaryActivate, its double click Activate."""
    name = "gnome-shell"
    settings_button = 2
    double_click_settings = True
    TOP_BAR = 32
    EXTENSION = "ubuntu-appindicators@ubuntu.com"
    HELPERS = ("dconf-service", "gnome-shell-cal", "evolution-sour", "evolution-alar",
               "goa-daemon", "goa-identity-se", "gvfsd", "gvfsd-fuse", "at-spi-bus-laun",
               "at-spi2-registr", "xdg-permission-", "gjs", "ibus-daemon")

    def __init__(self, workdir):
        super().__init__(workdir)
        self.session.bus_helpers = self.HELPERS
        system_bus = self.session.runtime / "system_bus"
        self.system_bus = self.session.spawn("system-bus", [
            "dbus-daemon", "--session", "--nofork", "--nopidfile",
            f"--address=unix:path={system_bus}"])
        self.env.update(DBUS_SYSTEM_BUS_ADDRESS=f"unix:path={system_bus}",
                        XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="x11")
        for schema, key, value in (
                ("org.gnome.shell", "enabled-extensions", f"['{self.EXTENSION}']"),
                # The banner the shell shows at its start (no screen lock without GDM) would
                # come and go over the screenshots.
                ("org.gnome.desktop.notifications", "show-banners", "false")):
            subprocess.run(["gsettings", "set", schema, key, value], env=self.env, check=True,
                           timeout=30)
        self.shell = None

    def _start(self):
        self.shell = self.session.spawn("gnome-shell", ["gnome-shell", "--x11", "--replace"],
                                        how=self._quit)
        harness.wait_for(lambda: self.session.has_name("org.gnome.Shell"), timeout=60,
                         what="gnome-shell")

    def _quit(self):
        # The shell ends cleanly on SIGINT (a SIGTERM makes it crash on the way out).
        self.shell.send_signal(signal.SIGINT)

    def start(self):
        super().start()
        # The shell starts in its overview; a user's first key closes it.
        harness.wait_for(self._desktop_shown, timeout=30, step=0.5, what="the desktop")
        return self

    def _desktop_shown(self):
        self.display.keys("Escape")
        shot = self.display.region_shot(self.session.dir / "overview.png", (0, 100, 100, 600))
        out = subprocess.run(["convert", str(shot), "-colorspace", "HSL", "-channel", "G",
                              "-separate", "-format", "%[fx:mean]", "info:"],
                             capture_output=True, text=True)
        # The overview's edge is grey; the desktop behind it, without a wallpaper image, the
        # shell's blue.
        return out.returncode == 0 and float(out.stdout or 0) > 0.5

    def _stop(self):
        self.session.end(self.shell)

    def panel(self):
        if self.shell is None or self.shell.poll() is not None:
            return None
        return 0, 0, self.display.width, self.TOP_BAR

    def icon_rect(self):
        panel = self.panel()
        return panel and _icon_by_colour(self.display, panel, self.session.dir / "panel.png")

    def ready(self):
        return self.session.host_registered()


# The desktops whose shells are the tray: slow to start, and late by 5 s in their row.
DESKTOPS = (PlasmaHost, GnomeShellHost)
class SwaybarHost(SwayWaybarHost):
    """sway's own bar, swaybar, with its tray: its own watcher and host, which calls
    Activate, SecondaryActivate and ContextMenu for the three buttons and draws no menu.
    sway is told to start no bar; the bar is started here, so that it can come late."""
    name = "swaybar"
    draws_menus = False
    SWAY_CONFIG = SwayWaybarHost.SWAY_CONFIG + (
        "bar bar-0 {\n  swaybar_command true\n  position top\n  height %d\n"
        "  workspace_buttons no\n  tray_output *\n  tray_padding 4\n"
        "  colors {\n    background %s\n  }\n}\n" % (PANEL_HEIGHT, PANEL_COLOUR))

    def _start(self):
        self.prepare()
        wenv = dict(self.env, WAYLAND_DISPLAY=str(self.wayland_socket))
        wenv.pop("DISPLAY", None)
        self.waybar = self.session.spawn("swaybar", ["swaybar", "-s", str(self.ipc), "-b",
                                                     "bar-0"], env=wenv)


HOSTS = (TrayerHost, GtkSniTrayHost, XfcePanelHost, SwayWaybarHost) + DESKTOPS




class KWinPlasmaHost(WaylandSession, Host):
    """KWin's virtual backend draws into memory only: the tests see the item through the
    watcher of Plasma's system tray and choose in its exported menu as the tray does."""
    name = "kwin-wayland"
    keeps_clipboard = True
    keeps_copies_without_text = False
    screen = False
    OUTPUT = (1024, 768)

    def __init__(self, workdir):
        super().__init__(workdir)
        self.wayland_socket = self.session.runtime / "wayland-kwin"
        # Debian gives kwin_wayland a file capability; where the sandbox may not grant it,
        # starting it is refused, and a copy (without the capability) starts.
        self.kwin_exe = self.session.dir / "kwin_wayland"
        shutil.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", self.kwin_exe)
        self.kwin = None

    def compositor(self):
        return self.kwin

    def program_env(self):
        return {"WAYLAND_DISPLAY": str(self.wayland_socket), "QT_QPA_PLATFORM": "wayland",
                "DBUS_SESSION_BUS_ADDRESS": self.env["DBUS_SESSION_BUS_ADDRESS"]}

    def settle_copy(self, data):
        # Plasma's klipper reads every copy and offers it again as its own, putting back its
        # last text for a moment where the copy has none (a file list): until it has the
        # copy, the clipboard may show either.
        def klipper_has_it():
            out = self.session.gdbus("call", "--session", "-d", "org.kde.klipper", "-o",
                                     "/klipper", "-m",
                                     "org.kde.klipper.klipper.getClipboardContents", check=False)
            return out is not None and data.strip() in out
        harness.wait_for(klipper_has_it, what="klipper to take the copy")

    def plasma_env(self):
        return dict(self.wayland_env(), QT_QPA_PLATFORM="wayland", XDG_SESSION_TYPE="wayland",
                    XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true")

    def prepare(self):
        if self.kwin is None:
            env = dict(self.env, KWIN_COMPOSE="Q")
            env.pop("DISPLAY", None)
            self.kwin = self.session.spawn("kwin_wayland", [
                str(self.kwin_exe), "--virtual", "--socket", self.wayland_socket.name,
                "--width", str(self.OUTPUT[0]), "--height", str(self.OUTPUT[1])], env=env)
            harness.wait_for(lambda: self.wayland_socket.exists() and self.kwin.poll() is None,
                             timeout=30, what="kwin_wayland")

    def _start(self):
        self.prepare()
        env = self.plasma_env()
        daemon = next(Path("/usr/lib").glob("*/libexec/kactivitymanagerd"), None)
        self.helpers = []
        if daemon is not None:  # plasmashell will not load its shell without it
            self.helpers.append(self.session.spawn("kactivitymanagerd", [str(daemon)], env=env))
        self.helpers.append(self.session.spawn("kded5", ["kded5"], env=env))
        harness.wait_for(lambda: self.session.has_name("org.kde.kded5"), timeout=30,
                         what="kded5")
        self.plasma = self.session.spawn("plasmashell", ["plasmashell", "--no-respawn"], env=env)

    def _stop(self):
        self.session.end(self.plasma)
        for proc in reversed(self.helpers):
            self.session.end(proc)

    def panel(self):
        return None

    def icon_rect(self):
        return None

    def ready(self):
        # The watcher is a module of kded5 that the system tray has it load; asking again
        # is harmless, and the tray registers with it as it comes.
        self.session.gdbus("call", "--session", "-d", "org.kde.kded5", "-o", "/kded", "-m",
                           "org.kde.kded5.loadModule", "statusnotifierwatcher", check=False)
        return self.plasma.poll() is None and self.session.host_registered()


class GnomeWaylandHost(WaylandSession, Host):
    """GNOME Shell headless on one virtual monitor, with the AppIndicator extension. Mutter
    has no clipboard control for Wayland programs, so the program runs on Xwayland, whose
    clipboard Mutter keeps in step with its own; the tests copy and paste as X programs
    there. With no input device at all, a Wayland program cannot take the focus that
    Mutter's clipboard asks for, so wl-copy and wl-paste cannot be used here."""
    name = "gnome-wayland"
    wl_clipboard = False
    screen = False
    keeps_clipboard = True
    EXTENSION = "ubuntu-appindicators@ubuntu.com"
    OUTPUT = (1024, 768)

    def __init__(self, workdir):
        super().__init__(workdir)
        self.wayland_socket = self.session.runtime / "wayland-gnome"
        self.shell = None
        self.x_display = None

    def program_env(self):
        return {"DISPLAY": self.x_display, "XAUTHORITY": self.x_auth, "QT_QPA_PLATFORM": "xcb",
                "DBUS_SESSION_BUS_ADDRESS": self.env["DBUS_SESSION_BUS_ADDRESS"]}

    def app_env(self):
        return dict(self.x_env(), QT_QPA_PLATFORM="xcb")

    def x_env(self):
        return dict(self.env, DISPLAY=self.x_display, XAUTHORITY=self.x_auth)

    def prepare(self):
        if self.shell is not None:
            return
        # Where systemd's run folder is there, the shell asks logind on the system bus; on
        # a private one that nobody answers it goes on without.
        system_bus = self.session.runtime / "system_bus"
        self.session.spawn("system-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                          f"--address=unix:path={system_bus}"])
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={system_bus}"
        harness.wait_for(system_bus.exists, what="the private system bus")
        for key, value in (("enabled-extensions", f"['{self.EXTENSION}']"),
                           ("disable-user-extensions", "false")):
            subprocess.run(["gsettings", "set", "org.gnome.shell", key, value], env=self.env,
                           check=True, timeout=20)
        env = dict(self.env, XDG_SESSION_TYPE="wayland")
        env.pop("DISPLAY", None)
        self.log = self.session.dir / "gnome-shell.log"
        self.shell = self.session.spawn("gnome-shell", [
            "gnome-shell", "--headless", "--wayland", "--virtual-monitor",
            "%dx%d" % self.OUTPUT, "--wayland-display", self.wayland_socket.name], env=env,
            log=self.log, how=lambda: self.shell.send_signal(signal.SIGINT))
        self.x_display = harness.wait_for(self._x_display, timeout=60,
                                          what="GNOME Shell's Xwayland display")
        # Xwayland lets in the clients with the key Mutter wrote in the runtime folder.
        self.x_auth = str(harness.wait_for(
            lambda: next(self.session.runtime.glob(".mutter-Xwaylandauth.*"), None),
            what="Xwayland's key"))

    def _x_display(self):
        found = re.search(r"Using public X11 display (:\d+)", self.log.read_text("utf-8", "replace"))
        return found.group(1) if found else None

    def _start(self):
        self.prepare()

    def _stop(self):
        pass  # the tray is the shell's own: it stays

    def panel(self):
        return None

    def icon_rect(self):
        return None

    def ready(self):
        return self.shell.poll() is None and self.session.host_registered()

    def wl_copy(self, data, mime=None):
        raise AssertionError("no wl-copy on a session without an input device")

    def wl_paste(self, mime=None):
        raise AssertionError("no wl-paste on a session without an input device")

    def clipboard_types(self):
        return self.x_paste("TARGETS").split()

    def pasted(self, mime):
        return self.x_paste("UTF8_STRING" if mime == TEXT else mime)

    def x_copy(self, data, mime="UTF8_STRING"):
        """Copies as an X program: xclip in the foreground, serving the copy until it is
        ended or another program takes the clipboard; returns the process. A moment after
        an owner of the clipboard ends, Mutter takes the X clipboard over with the text it
        kept; an xclip that copied just before loses it then and ends, and it copies again."""
        xclip = None
        seen = []

        def held():
            nonlocal xclip
            if xclip is None or xclip.poll() is not None:
                if xclip is not None:
                    if xclip.returncode != 0:
                        raise AssertionError(f"xclip ended with status {xclip.returncode}")
                    print(f"xclip lost the clipboard; pasted then: {seen[-1]!r}",
                          file=sys.stderr)
                xclip = subprocess.Popen(
                    ["xclip", "-quiet", "-selection", "clipboard", "-t", mime, "-i"],
                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, env=self.x_env())
                xclip.stdin.write(data.encode())
                xclip.stdin.close()
                seen.append("(xclip started)")
            pasted = self.x_paste(mime)
            seen.append(pasted)
            return pasted == data and xclip.poll() is None

        try:
            harness.wait_for(held, what="xclip's copy",
                             seen=lambda: f"pasted {seen[-1]!r}; {seen.count('(xclip started)')} "
                                          f"xclip copies")
        except BaseException:
            harness.end_process(xclip)
            raise
        return xclip

    def x_paste(self, mime="UTF8_STRING"):
        out = subprocess.run(["xclip", "-selection", "clipboard", "-t", mime, "-o"],
                             env=self.x_env(), capture_output=True, timeout=20)
        return out.stdout.decode() if out.returncode == 0 else ""


# The Wayland sessions, each with its tray; sway's rows of HOSTS run there too.
WAYLAND_HOSTS = (SwayWaybarHost, KWinPlasmaHost, GnomeWaylandHost)


def _x_window(display, marker, min_width=1):
    """(x, y, w, h) of the host's panel: the first window whose xwininfo line has `marker`,
    as wide as `min_width` and a bar's height (the host's menus carry its name too)."""
    for line in display.tree().splitlines():
        if marker in line:
            parts = line.split(")")[-1].split()
            if len(parts) >= 2:
                size, pos = parts[0], parts[1]
                w, h = map(int, size.split("+")[0].split("x"))
                if w < min_width or h > 64:
                    continue
                x, y = map(int, pos.lstrip("+").split("+"))
                return x, y, w, h
    return None
