"""Drives the real program in a virtual display: Xvfb, trayer as the tray host, xdotool for
the mouse and keys, ImageMagick's import for screenshots.

Each test gets a display of its own and a program folder of its own, so the settings file
starts fresh and tests can run side by side.

What the program asks the desktop to open is recorded at the process boundary, never
inside the program:
- Linux build: stand-ins for xdg-open, gio, kde-open, … and for the desktop's settings
  programs on PATH append their arguments to a log; a private D-Bus session bus with
  dbus-monitor records the file manager's ShowFolders call (no file manager answers it,
  so the program then falls back to the default open, which the xdg-open stand-in records).
- Windows build under Wine: Wine's own shell is the file manager. Its trace of
  ShellExecute (WINEDEBUG trace+exec) gives each request's verb and file exactly as the
  program passed them; an open folder also shows up as a Wine explorer window titled with
  the folder's name (see Display.window_names). Wine's Shell.Application.Open is a stub
  that only notes its argument (fixme+shell), which is how the Control Panel and Recycle
  Bin requests are seen. URLs would go to winebrowser and on to the xdg-open stand-in.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.parse
from collections import namedtuple
from pathlib import Path

from builds import unescape_wine  # noqa: F401 (the tests read Wine's trace with it too)

ROOT = Path(__file__).resolve().parents[2]
INI_NAME = "ころぽんナビ.ini"
README_NAME = "お読み.txt"
# The desktops' settings programs the Linux build looks for; each gets a stand-in.
SETTINGS_PROGRAMS = ("systemsettings", "gnome-control-center", "xfce4-settings-manager",
                     "lxqt-config", "cinnamon-settings", "mate-control-center")
OPENERS = ("xdg-open", "gio", "kde-open", "gnome-open", "exo-open")

# One request to the desktop: kind is "default" (the item's default action), "explore"
# (the file manager's own view), "open" (the verb "open"), "settings" (the settings
# program) or "shell-folder" (Shell.Application.Open, target the folder number).
Open = namedtuple("Open", "kind target")


# The budget of a wait that names none: what a loaded 2-core machine (Wine, the other tests
# beside it) may take for a window, a menu or a process to come or go. A wait ends as soon as
# its event has come, so a long budget costs nothing when all is well.
BUDGET = 30.0


# A picture counts as settled once it has stood still this long (two equal shots this far
# apart): the step of every settle.
SETTLED_FOR = 0.1


def wait_for(predicate, timeout=BUDGET, step=0.1, what="condition", seen=None):
    """Polls `predicate` until it gives a true value, which it returns. When `timeout` seconds
    have passed first, fails naming `what` was awaited and what was seen last: `seen()` if
    given, else the predicate's last value unless that says nothing (False, None, empty)."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            last = seen() if seen else value
            told = f"; last seen: {last!r}" if seen or last not in (False, None, "", [], ()) \
                else ""
            raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {what}{told}")
        time.sleep(step)


def observe(holds, window, what, seen=None):
    """Checks for `window` seconds that `holds()` stays true, and fails at once when it does
    not, naming `what` and what was seen (`seen()`, else the value). For something that
    must NOT happen where nothing shows that the program has passed the moment it could:
    the window is an observation, not a wait, and each caller says why it has no event."""
    deadline = time.monotonic() + window
    while True:
        value = holds()
        if not value:
            last = seen() if seen else value
            raise AssertionError(f"{what} did not hold for {window:.0f} s; seen: {last!r}")
        if time.monotonic() > deadline:
            return
        time.sleep(0.1)


# The names for which Plasma installs a stand-in that waits for the real service: it waits
# a minute or more, outlives the bus, and would be left running after a test.
PLASMA_WAITERS = ("org.freedesktop.Notifications", "org.kde.KSplash")


def shadow_bus_services(runtime_dir):
    """Keeps a private session bus (started with XDG_RUNTIME_DIR=runtime_dir) from starting
    Plasma's stand-ins: with the override the bus answers at once that nobody serves the
    name, as on a desktop without notifications (Plasma's shell takes the names itself)."""
    services = Path(runtime_dir) / "dbus-1" / "services"
    services.mkdir(parents=True, exist_ok=True)
    for name in PLASMA_WAITERS:
        (services / f"{name}.service").write_text(
            f"[D-BUS Service]\nName={name}\nExec=/bin/false\n")


def end_process(proc):
    """Asks a process to end, and kills it if it has not within five seconds."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(5)


def processes():
    """(pid, command line, parent pid) of every process."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmdline = f.read().decode("utf-8", "replace")
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rpartition(")")[2].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        found.append((int(entry), cmdline, parent))
    return found


def children(pid):
    return [p for p, _, parent in processes() if parent == pid]


def changed_pixels(before, after):
    """How many pixels differ between two pictures of the same size."""
    out = subprocess.run(["compare", "-metric", "AE", str(before), str(after), "null:"],
                         capture_output=True, text=True)
    # compare ends with 0 (alike) or 1 (different) and prints the count; 2 is its error.
    if out.returncode not in (0, 1):
        raise AssertionError(f"compare of {before} and {after} failed: {out.stderr.strip()}")
    return int(float(out.stderr.split()[0]))


def crop(picture, rect, out):
    x, y, w, h = rect
    subprocess.run(["convert", str(picture), "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(out)],
                   check=True)
    return Path(out)


def changed_rows(before, after):
    """The rows (y) in which two pictures of the same size differ."""
    height = image_size(before)[1]
    out = subprocess.run(
        ["convert", str(before), str(after), "-compose", "difference", "-composite",
         "-colorspace", "gray", "-threshold", "0", "-scale", f"1x{height}!", "-depth", "8",
         "txt:-"], capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines()[1:]:
        m = re.match(r"0,(\d+): \((\d+)", line)
        if m and int(m.group(2)) > 0:
            rows.append(int(m.group(1)))
    return rows


def image_size(picture):
    out = subprocess.run(["identify", "-format", "%w %h", str(picture)], capture_output=True,
                         text=True, check=True).stdout
    w, h = out.split()
    return int(w), int(h)


class Display:
    """An Xvfb server with trayer docked at the top right (or, with trayer=False, no tray:
    the hosts of hosts.py bring their own). edge puts trayer at another edge of the screen:
    at the right end of the bottom edge, the top end of the left edge (clear of where the
    pointer is parked) or the bottom end of the right edge; align (trayer's own option) puts
    it elsewhere along the edge. monitors, (x, y, width, height) each, split the one screen
    into as many monitors, as a desktop of screens side by side has, and trayer docks on the
    monitor numbered `monitor`."""

    # trayer's ends of a vertical edge are its "left" (the top) and "right" (the bottom).
    TRAYER_ALIGN = {"top": "right", "bottom": "right", "left": "left", "right": "right"}

    def __init__(self, width=1280, height=800, trayer=True, edge="top", align=None, monitors=(),
                 monitor=0):
        read_fd, write_fd = os.pipe()
        # -noreset: a server that resets when its last client goes refuses the connections
        # that come while it resets. A program that checks the display and then connects
        # again, with nothing else on the display (no tray), then fails to start on a busy
        # machine (measured: 7 of 200 connections refused with two busy loops on its core).
        # The reset would also drop the monitors, which are the server's state.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        self.name = f":{number}"
        self.width, self.height = width, height
        self.edge = edge
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.trayer = None
        self.align = align or self.TRAYER_ALIGN[edge]
        self.monitor = monitor
        self.monitors = list(monitors)
        if self.monitors:
            try:
                self._split_into_monitors()
            except (RuntimeError, subprocess.CalledProcessError):
                self.close()
                raise
        if not trayer:
            return
        # trayer now and then fails to come up on a busy machine; a fresh one then does.
        for attempt in range(3):
            self._start_trayer()
            try:
                wait_for(lambda: self.panel() is not None or self.trayer.poll() is not None,
                         timeout=20, what="the trayer panel")
            except TimeoutError:
                pass
            if self.panel() is not None:
                break
        else:
            self.close()
            raise RuntimeError("trayer's panel did not appear")

    def _split_into_monitors(self):
        for i, (x, y, w, h) in enumerate(self.monitors):
            # The first takes the server's one output, so that its own monitor goes.
            self.run("xrandr", "--setmonitor", f"part{i}", f"{w}/{w // 4}x{h}/{h // 4}+{x}+{y}",
                     "screen" if i == 0 else "none")
        listed = self.run("xrandr", "--listmonitors").stdout
        if f"Monitors: {len(self.monitors)}" not in listed:
            raise RuntimeError(f"the screen was not split into {self.monitors}: {listed}")

    def _start_trayer(self):
        if self.trayer is not None and self.trayer.poll() is None:
            self.trayer.kill()
            self.trayer.wait()
        self.trayer = subprocess.Popen(
            ["trayer", "--edge", self.edge, "--align", self.align, "--monitor", str(self.monitor),
             "--widthtype", "request",
             "--height", "32", "--SetDockType", "true", "--transparent", "false",
             "--tint", "0xd0d0d0"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)

    def close(self):
        for proc in (self.trayer, self.xvfb):
            end_process(proc)

    def run(self, *args, check=True, **kw):
        return subprocess.run(list(args), env=self.env, check=check, capture_output=True,
                              text=True, **kw)

    # --- windows -------------------------------------------------------------------------
    def tree(self):
        return self.run("xwininfo", "-root", "-tree", check=False).stdout

    def panel(self):
        """(x, y, width, height) of trayer's panel window."""
        m = re.search(r'"panel": \("panel" "trayer"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)',
                      self.tree())
        if not m:
            return None
        w, h, x, y = map(int, m.groups())
        return x, y, w, h

    def tray_icons(self):
        """Absolute (x, y, width, height) of each icon docked in the panel."""
        lines = self.tree().splitlines()
        icons = []
        inside = None
        for line in lines:
            indent = len(line) - len(line.lstrip())
            if '"panel": ("panel" "trayer")' in line:
                inside = indent
                continue
            if inside is None:
                continue
            if indent <= inside and line.strip():
                break
            m = re.search(r"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
            # Docked icons are the panel's children with a real size (not the 1x1 helpers).
            if m and indent == inside + 3:
                w, h, x, y = map(int, m.groups())
                if w > 4 and h > 4:
                    icons.append((x, y, w, h))
        return icons

    def window_names(self):
        """{window id: name} of the visible top-level windows."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", ".", check=False)
        names = {}
        for w in out.stdout.split():
            name = self.run("xdotool", "getwindowname", w, check=False)
            if name.returncode == 0:
                names[int(w)] = name.stdout.rstrip("\n")
        return names

    def visible_windows(self, title):
        """Visible windows whose name is exactly `title` (xdotool's own regular expressions
        do not match Japanese text reliably, so the names are compared here)."""
        return [w for w, name in self.window_names().items() if name == title]

    def geometry(self, window):
        """(x, y, width, height) of a window, or None once it is gone."""
        out = self.run("xdotool", "getwindowgeometry", "--shell", str(window), check=False)
        values = dict(line.split("=", 1) for line in out.stdout.split() if "=" in line)
        if out.returncode != 0 or "X" not in values:
            return None
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def dismiss_message(self, window, build):
        """Presses OK in a message box, as the build's boxes take it."""
        build.dismiss_message(self, window)

    # --- input ---------------------------------------------------------------------------
    # Two clicks closer together than this are a double click to Windows (its default,
    # longer than Qt's): a hand that means two clicks leaves more between them.
    DOUBLE_CLICK_TIME = 0.5
    _last_click = float("-inf")

    def click(self, x, y, button=1):
        self.run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.15)  # the gesture's own timing: a hand rests before it presses
        # The gesture's own timing as well: a single click, never the second of a double.
        time.sleep(max(0.0, self._last_click + self.DOUBLE_CLICK_TIME + 0.1 - time.monotonic()))
        self.run("xdotool", "click", str(button))
        self._last_click = time.monotonic()

    def park_pointer(self):
        """Moves the pointer to the bottom left corner, away from the icon and the menus."""
        self.run("xdotool", "mousemove", "2", str(self.height - 10))
        time.sleep(0.1)  # the gesture's own timing: pointer pacing, as a hand moves

    def click_icon(self, button, index=0):
        x, y, w, h = wait_for(lambda: self.tray_icons(), what="a tray icon")[index]
        self.click(x + w // 2, y + h // 2, button)

    def keys(self, *keys, delay=0.08):
        for key in keys:
            self.run("xdotool", "key", key)
            time.sleep(delay)  # the gesture's own timing: key pacing, as a typist has

    def type_text(self, text):
        """Types text into the focused window, Japanese included.

        For a character outside the keyboard map xdotool maps a spare key for one press and
        restores it at once; a client that reads the map late then loses the character. So
        each such character gets a spare key of its own first (xmodmap), and xdotool finds
        it already on the keyboard."""
        spare = [int(line.split()[1]) for line in self.run("xmodmap", "-pke").stdout.splitlines()
                 if line.strip().endswith("=") and int(line.split()[1]) > 8]
        mapped, chunk = {}, ""
        for ch in text:
            if ord(ch) > 126 and ch not in mapped:
                if len(mapped) == len(spare):  # all spare keys taken: type, then reuse them
                    self.run("xdotool", "type", "--delay", "40", chunk)
                    mapped, chunk = {}, ""
                keycode = spare[len(mapped)]
                mapped[ch] = keycode
                self.run("xmodmap", "-e", f"keycode {keycode} = U{ord(ch):04X} U{ord(ch):04X}")
            chunk += ch
        if chunk:
            # xmodmap returns once the server has the new map, and the server tells each
            # client of it (MappingNotify) ahead of the key events that follow, so the
            # keys typed now are read with the map that has the characters.
            self.run("xdotool", "type", "--delay", "40", chunk)

    # --- pictures ------------------------------------------------------------------------
    def screenshot(self, path):
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        self.run("import", "-window", "root", str(path))
        return path

    def region_shot(self, path, rect):
        x, y, w, h = rect
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        self.run("import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(path))
        return path

    def colour_pixels(self, rect, colour, path):
        """How many pixels of a region of the screen are exactly `colour` ("#RRGGBB"); the
        region's picture goes to `path`."""
        shot = self.region_shot(path, rect)
        out = subprocess.run(["convert", str(shot), "-fill", "black", "+opaque", colour,
                              "-fill", "white", "-opaque", colour, "-format", "%[fx:mean*w*h]",
                              "info:"], capture_output=True, text=True, check=True)
        return round(float(out.stdout))

    def settled_region_shot(self, path, rect, timeout=BUDGET):
        """A picture of a region once it has stopped changing (two equal shots a tenth of a
        second apart). A region still changing when the budget runs out fails with its last
        change."""
        path = Path(path)
        last = self.region_shot(path.with_suffix(".0.png"), rect)
        changes = []

        def settled():
            time.sleep(SETTLED_FOR)
            now = self.region_shot(path, rect)
            changes.append(changed_pixels(last, now))
            if changes[-1] == 0:
                return now
            shutil.copy(now, last)
            return None
        return wait_for(settled, timeout=timeout, step=0,
                        what=f"the region {rect} to stop changing",
                        seen=lambda: f"{changes[-1]} pixels changed between the last two shots")

    def changed_pixels(self, before, after):
        return changed_pixels(before, after)

    # --- clipboard -----------------------------------------------------------------------
    def clipboard(self, target="UTF8_STRING"):
        return self.run("xclip", "-selection", "clipboard", "-t", target, "-o",
                        check=False).stdout

    def set_clipboard(self, data, target="UTF8_STRING"):
        """Puts text or bytes on the clipboard, offered only as `target`. xclip stays in the
        background serving it until another program takes the clipboard or the display
        closes."""
        proc = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", target, "-i"],
                                stdin=subprocess.PIPE, env=self.env)
        proc.communicate(data.encode("utf-8") if isinstance(data, str) else data)
        wait_for(lambda: self.run("xclip", "-selection", "clipboard", "-t", "TARGETS", "-o",
                                  check=False).stdout.find(target) >= 0,
                 what="the clipboard to be taken")


class Program:
    """One copy of the program in a folder of its own, started in a Display."""

    def __init__(self, build, exe, display, workdir, recorder=True, bus=None, wrapper=()):
        """bus: the address of a session bus to join (a tray host's) instead of a private
        one; wrapper: a command prefix for the program and its helpers (another user)."""
        self.build = build  # a LinuxBuild or WindowsBuild (builds.py)
        self.wrapper = list(wrapper)
        self.display = display
        self.dir = Path(workdir)
        self.dir.mkdir(parents=True, exist_ok=True)
        self.exe = self.dir / Path(exe).name
        if Path(exe).resolve() != self.exe.resolve():
            shutil.copy2(exe, self.exe)
            readme = Path(exe).parent / README_NAME
            if readme.exists():
                shutil.copy2(readme, self.dir / README_NAME)
        self.home = self.dir / "home"
        (self.home / "Documents").mkdir(parents=True, exist_ok=True)
        self.opened_log = self.dir / "opened.log"
        self.bus_log = self.dir / "bus.log"
        self.output_log = self.dir / "output.log"
        self.env = dict(display.env, HOME=str(self.home),
                        XDG_CONFIG_HOME=str(self.home / ".config"),
                        XDG_RUNTIME_DIR=str(self.dir / "run"), TMPDIR=str(self.dir / "tmp") + "/")
        (self.dir / "run").mkdir(mode=0o700, exist_ok=True)
        (self.dir / "tmp").mkdir(exist_ok=True)
        self._helpers = []
        self._output = None
        self._stopped = False
        if recorder:
            # The file manager is replaced at the process boundary: stand-ins on PATH that
            # record what the program asked to open.
            bindir = self.dir / "bin"
            bindir.mkdir(exist_ok=True)
            for tool in OPENERS + SETTINGS_PROGRAMS:
                stub = bindir / tool
                stub.write_text(f'#!/bin/sh\nprintf "%s\\n" "{tool} $*" >> "{self.opened_log}"\n')
                stub.chmod(0o755)
            self.env["PATH"] = f"{bindir}:{self.env['PATH']}"
            # No desktop detected: Qt then opens files and folders through xdg-open.
            self.env.pop("XDG_CURRENT_DESKTOP", None)
            self.env.pop("DESKTOP_SESSION", None)
            build.record_opens(self, bus)
        self.proc = None

    def start_bus(self, address=None):
        if address is None:
            read_fd, write_fd = os.pipe()
            shadow_bus_services(self.dir / "run")
            bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--address=unix:path={self.dir / 'run' / 'bus'}",
                 f"--print-address={write_fd}"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                env=dict(os.environ, XDG_RUNTIME_DIR=str(self.dir / "run")))
            os.close(write_fd)
            with os.fdopen(read_fd) as pipe:
                address = pipe.readline().strip()
            self._helpers.append(bus)
        log = open(self.bus_log, "w")
        monitor = subprocess.Popen(
            self.wrapper + ["dbus-monitor", "--address", address,
             "type='method_call',interface='org.freedesktop.FileManager1'"],
            stdout=log, stderr=subprocess.DEVNULL)
        log.close()
        self._helpers.append(monitor)
        # The monitor is listening once the bus has told it its name.
        wait_for(lambda: "NameAcquired" in self.bus_log.read_text(), what="dbus-monitor")
        return address

    # --- paths and settings --------------------------------------------------------------
    def native(self, path):
        """A folder of this machine as the program names it."""
        return self.build.native(path)

    def host_path(self, native):
        """The file of this machine that a path of the program names, or None."""
        return self.build.host_path(self, native)

    @property
    def separator(self):
        return self.build.separator

    @property
    def ini(self):
        return self.dir / INI_NAME

    @property
    def encoding(self):
        """The settings file's encoding: the ANSI code page (Shift_JIS) or UTF-8."""
        return self.build.encoding

    def ini_text(self):
        if not self.ini.exists():
            return None
        return self.ini.read_bytes().decode(self.encoding)

    def write_ini(self, sections):
        """Writes a settings file as the user's editor would: {section: {key: value}}."""
        newline = self.build.newline
        lines = []
        for section, keys in sections.items():
            lines.append(f"[{section}]")
            lines += [f"{k}={v}" for k, v in keys.items()]
        self.ini.write_bytes((newline.join(lines) + newline).encode(self.encoding))

    def ini_value(self, section, key):
        text = self.ini_text()
        if text is None:
            return None
        current = None
        for line in text.splitlines():
            line = line.strip()
            if line.startswith("["):
                current = line[1:line.index("]")]
            elif "=" in line and current == section:
                k, v = line.split("=", 1)
                if k.strip() == key:
                    return v.strip()
        return None

    # --- what the program asked for ------------------------------------------------------
    def opened(self):
        """The raw lines of the PATH stand-ins."""
        return self.opened_log.read_text().splitlines() if self.opened_log.exists() else []

    def opens(self):
        """Every request to the desktop so far, as Open records, in the program's terms
        (native paths)."""
        records = []
        for line in self.opened():
            tool, _, args = line.partition(" ")
            if tool in SETTINGS_PROGRAMS:
                records.append(Open("settings", tool))
            elif tool in OPENERS:
                records.append(Open("default", self._url_target(args.split(" ")[-1])))
        if self.bus_log.exists():
            text = self.bus_log.read_text()
            for call in re.finditer(r"member=ShowFolders\n\s+array \[\n((?:\s+string \".*\"\n)*)",
                                    text):
                for uri in re.findall(r'string "(.*)"', call.group(1)):
                    records.append(Open("explore", self._url_target(uri)))
        records += [Open(kind, target) for kind, target in self.build.shell_opens(self)]
        return records

    @staticmethod
    def _url_target(url):
        if url.startswith("file://"):
            return urllib.parse.unquote(urllib.parse.urlparse(url).path)
        return url

    def helper(self, *args, timeout=60):
        """Runs the build's test helper (KOROPON_E2E_HELPER: e2e_helper_win32.cpp under Wine)
        beside the program; its output. A status other than 0 fails with the helper's words."""
        command = [os.environ["KOROPON_E2E_HELPER"], *args]
        if self.build.wine:
            command.insert(0, str(ROOT / "scripts" / "wine-run"))
        # Without Wine's trace, which would go into the output.
        env = dict(self.env, WINEDEBUG="-all")
        done = subprocess.run(command, env=env, capture_output=True, timeout=timeout)
        if done.returncode != 0:
            raise AssertionError(f"the helper {list(args)} ended with {done.returncode}: "
                                 f"{(done.stdout + done.stderr).decode('utf-8', 'replace')}")
        return done.stdout

    # --- the process ---------------------------------------------------------------------
    def command(self):
        return self.build.command(self)

    def start(self, wait_icon=True):
        # Output goes to a file: Wine's trace can be long, and a full pipe would stall it.
        if self._output:
            self._output.close()
        self._output = open(self.output_log, "ab")
        self._stopped = False
        self.proc = subprocess.Popen(self.command(), env=self.env, cwd=self.dir,
                                     stdout=self._output, stderr=subprocess.STDOUT)
        if wait_icon:
            if self.display.tray_icons():
                # Another program's icon would pass for this one's.
                self.proc.kill()
                self.proc.wait(10)
                self.expected_status = self.proc.returncode  # ended here, not by itself
                raise RuntimeError("an icon is already in the tray before the start")
            try:
                wait_for(lambda: self.display.tray_icons() or self.proc.poll() is not None,
                         timeout=60, what="the program's tray icon")
            except TimeoutError as waited:
                # A start that never shows its icon: what it and the display were doing.
                shot = self.display.screenshot(
                    artifacts_dir(self.build) / f"{self.build}-no-icon-{self.dir.name}.png")
                report = self.build.hang_report(self)
                raise TimeoutError(f"{waited}; the display: {shot}; the program's output: "
                                   f"{self.output()[-3000:]}\n{report[-12000:]}") from None
            if self.proc.poll() is not None:
                raise RuntimeError(f"the program ended at start: {self.output()}")
            # The panel lays the new icon out in a moment; wait until it stands still.
            rect = self.display.tray_icons()[0]
            self.display.settled_region_shot(self.dir / "tmp" / "icon-at-start.png", rect)
        return self

    def output(self):
        return self.output_log.read_bytes().decode("utf-8", "replace") \
            if self.output_log.exists() else ""

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=BUDGET):
        return self.proc.wait(timeout)

    # The status the program must end with, by itself or when stop() ends it; a test that
    # expects another sets it.
    expected_status = 0

    def stop(self):
        """Ends the program if it still runs, and checks its exit status: the Linux build
        ends on SIGTERM as on the exit command, with 0. (Under Wine the status of a
        terminated loader says nothing of the program, so there only an end of its own is
        checked.)"""
        ended_by_itself = self.proc is not None and self.proc.poll() is not None
        end_process(self.proc)
        if self._output:
            self._output.close()
            self._output = None
        if self.proc is None or self._stopped:
            return
        self._stopped = True
        self.build.stop(self)
        # The next program in this display must not mistake the old icon for its own.
        try:
            wait_for(lambda: not self.display.tray_icons(), what="the old icon to go")
        except TimeoutError:
            pass
        status = self.proc.returncode
        if (ended_by_itself or self.build.status_when_ended) and status != self.expected_status:
            raise AssertionError(f"the program ended with status {status}, not "
                                 f"{self.expected_status}:\n{self.output()[-1500:]}")

    def close(self):
        try:
            self.stop()
        finally:
            for helper in reversed(self._helpers):
                end_process(helper)
            self._helpers = []


def artifacts_dir(build):
    base = Path(os.environ.get("KOROPON_E2E_OUT", ROOT / "build" / str(build) / "e2e"))
    base.mkdir(parents=True, exist_ok=True)
    return base


def temp_workdir(build, name):
    return Path(tempfile.mkdtemp(prefix=f"koropon-{build}-{name}-"))


def mount_hung_file_system(case, mount):
    """Mounts at `mount` a file system that never answers (KOROPON_HUNG_FS), for the length
    of the test case `case`; returns its unmount, which a test may call earlier."""
    mount.mkdir(parents=True, exist_ok=True)
    fs = subprocess.Popen([os.environ["KOROPON_HUNG_FS"], str(mount), "-f"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def unmount():
        if fs.poll() is None:
            fs.send_signal(signal.SIGKILL)  # its answers never come; nothing to wait for
            fs.wait()
        subprocess.run(["fusermount3", "-u", "-z", str(mount)], capture_output=True)
    case.addCleanup(unmount)
    wait_for(lambda: os.path.ismount(mount), what="the FUSE mount")
    return unmount
