"""What differs between the two builds under test, in one object per build: how the program
is started and stopped, how its paths and settings file read, how its requests to the desktop
are recorded, and what the system's own windows are called. The tests ask these objects
instead of testing the build's name.
"""
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


class LinuxBuild:
    """The Qt build, run directly."""
    name = "linux"
    wine = False
    encoding = "utf-8"
    newline = "\n"
    separator = "/"
    # Keyboard navigation skips greyed entries: the favourites have no counterpart here, and
    # the test home has no file-manager scripts folder for SendTo.
    greyed = frozenset({"ころぽん4", "ころぽん7"})
    picker_title = "フォルダをえらんでください"
    # The tray's click reaches the program while Qt's picker is open, and the menu comes.
    tray_menu_during_picker = True
    # What the system lookups give: the build's own mapping.
    windows_folder = "/"
    system_folder = "/usr/bin"
    folders_switch = "--folders"
    # How the program opens a link: Qt hands it to xdg-open as the default open.
    link_kind = "default"
    # The status of a program ended from outside (SIGTERM) is the program's own.
    status_when_ended = True

    def __str__(self):
        return self.name

    def command(self, program):
        return program.wrapper + [str(program.exe)]

    def native(self, path):
        return str(path)

    def host_path(self, program, native):
        return Path(native)

    def record_opens(self, program, bus):
        """The requests that bypass the PATH stand-ins: the file manager's D-Bus calls."""
        program.env["DBUS_SESSION_BUS_ADDRESS"] = program.start_bus(bus)

    def shell_opens(self, program):
        return []

    def attach(self, display):
        """Readies a display for this build's programs; returns a clean-up."""
        return lambda: None

    def hang_report(self, program):
        """What a program that does not get on with its start is doing, beyond its output."""
        return ""

    def stop(self, program):
        pass

    def dismiss_message(self, display, window):
        """Presses OK in a message box."""
        display.run("xdotool", "windowfocus", "--sync", str(window), check=False)
        display.keys("Return")

    def focus_picker(self, display, window):
        """Gives the folder picker's folder view the keys (Qt's dialog has them already)."""

    def focus_menu(self, display):
        """Gives an open popup menu the keys (Qt's menu grabs them itself)."""

    def watch_presses(self, program):
        """Readies a program, before its start, for presses_taken."""

    def presses_taken(self, program):
        """How many mouse presses the program and its tray host have taken in so far; None
        where the build cannot tell (here the program reads them from its own connection to
        the display, where they are before xdotool returns)."""
        return None

    def menu_has_pointer(self, program, display):
        """Whether the open popup menu holds the pointer: Qt's menu takes it itself."""
        return True


class WindowsBuild:
    """The Win32 build under Wine (see harness's notes on the shell's trace)."""
    name = "windows"
    wine = True
    encoding = "cp932"  # the ANSI code page of the Japanese locale: Shift_JIS
    newline = "\r\n"
    separator = "\\"
    greyed = frozenset()
    picker_title = "フォルダーの参照"
    # The shell's picker runs a loop of its own that still hands the tray's clicks on.
    tray_menu_during_picker = True
    windows_folder = "C:\\windows"
    system_folder = "C:\\windows\\system32"
    folders_switch = "/folders"
    # ShellExecute's verb "open", as Wine's shell traces it.
    link_kind = "open"
    # Under Wine the status of a terminated loader says nothing of the program.
    status_when_ended = False

    def __str__(self):
        return self.name

    def command(self, program):
        return [str(ROOT / "scripts" / "wine-run"), str(program.exe)]

    def native(self, path):
        """Wine sees / as drive Z:."""
        path = str(path)
        return "Z:" + path.replace("/", "\\") if path.startswith("/") else path

    def host_path(self, program, native):
        m = re.match(r"^([A-Za-z]):\\(.*)$", native)
        if not m:
            return None
        drive, rest = m.group(1).lower(), m.group(2).replace("\\", "/")
        if drive == "z":
            return Path("/") / rest
        return wine_prefix(program.env) / f"drive_{drive}" / rest

    def record_opens(self, program, bus):
        program.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent"
        # The shell's requests, as Wine's shell sees them.
        program.env["WINEDEBUG"] = "-all,trace+exec,fixme+shell"

    def shell_opens(self, program):
        """(kind, target) of each request in Wine's trace of the program's output."""
        if not program.output_log.exists():
            return []
        text = program.output_log.read_text(errors="replace")
        pattern = (r"trace:exec:SHELL_execute mask=\S+ hwnd=\S+ verb=(\S+) "
                   r"file=L\"((?:[^\"\\]|\\.)*)\""
                   r"|fixme:shell:ShellDispatch_Open \(\S+ \{VT_I[24]: (\d+)\}\)")
        records = []
        for m in re.finditer(pattern, text):
            if m.group(3) is not None:
                records.append(("shell-folder", int(m.group(3))))
                continue
            verb = m.group(1)
            kind = "default" if verb == "(null)" else unescape_wine(verb[2:-1]).lower()
            records.append((kind, unescape_wine(m.group(2))))
        return records

    def attach(self, display):
        """Gives the display a copy of the project's prefix of its own: one wineserver per
        display, whose windows and tray all live there, so tests run side by side."""
        own = Path(tempfile.mkdtemp(prefix="koropon-wine-"))
        prefix = own / "prefix"
        subprocess.run([str(ROOT / "scripts" / "wine-clone"), str(prefix)], env=display.env,
                       check=True, capture_output=True, timeout=300)
        display.env["KOROPON_WINEPREFIX"] = str(prefix)

        def clean_up():
            subprocess.run([str(ROOT / "scripts" / "wine-stop"), str(prefix)],
                           env=display.env, capture_output=True, timeout=30)
            shutil.rmtree(own, ignore_errors=True)
        return clean_up

    def hang_report(self, program):
        """Wine's process list and every thread's backtrace in the program's prefix."""
        try:
            done = subprocess.run([str(ROOT / "scripts" / "wine-dump"), program.exe.name],
                                  env=program.env, capture_output=True, text=True,
                                  errors="replace", timeout=240)
            return done.stdout + done.stderr
        except subprocess.TimeoutExpired:
            return "wine-dump gave no answer in 240 s"

    def stop(self, program):
        # The program's own Wine processes end with it; make sure the wineserver does not keep
        # a stale instance (or an explorer window it opened) alive for the next program.
        subprocess.run([str(ROOT / "scripts" / "wine-run"), "wineboot", "-k"],
                       env=program.env, capture_output=True, timeout=30)
        subprocess.run([str(ROOT / "scripts" / "wine-stop")],
                       env=program.env, capture_output=True, timeout=30)

    def dismiss_message(self, display, window):
        """Clicks OK in a message box: Wine takes keys only for the window it holds active,
        which with several boxes from several processes is not the one X gave the focus to;
        a click on the button works for any box. OK sits centred at the bottom of the box."""
        rect = display.geometry(window)
        if rect:
            x, y, w, h = rect
            display.click(x + w // 2, y + h - 25)

    # The colour in which the picker's tree draws its selection while it has the keys; it
    # draws none without them (the OK button then has them, framed in another blue).
    TREE_SELECTION = "#3096FA"

    def focus_picker(self, display, window):
        """A click on the empty part of the tree gives the tree the keys; the tree lies in the
        middle of the dialog, its items at the top. The keys typed next go where the focus
        is when Wine reads them, so the tree is awaited showing its selection lit."""
        import harness  # which imports this module
        x, y, w, h = display.geometry(window)
        display.click(x + w // 2, y + int(h * 0.7))
        tree = (x, y + int(h * 0.2), w, int(h * 0.65))
        shot = Path(tempfile.mkdtemp(prefix="koropon-picker-")) / "tree.png"
        lit = []
        try:
            harness.wait_for(
                lambda: lit.append(display.colour_pixels(tree, self.TREE_SELECTION, shot)) or
                lit[-1] > 100, what="the picker's tree to take the keys (its selection lit)",
                seen=lambda: f"{lit[-1]} pixels of the selection's colour")
        finally:
            shutil.rmtree(shot.parent, ignore_errors=True)

    def watch_presses(self, program):
        """Readies a program, before its start, for presses_taken: Wine's X11 driver traces
        each event it takes from the display, in the program and in Wine's shell, the tray
        host, whose trace goes to the program's output too."""
        program.env["WINEDEBUG"] += ",trace+event"

    def presses_taken(self, program):
        """How many mouse presses the program (an open menu) and the tray's icon window have
        taken in so far: the ends of the presses in the X11 driver's trace."""
        return program.output().count(" ButtonRelease for hwnd/window ")

    def menu_has_pointer(self, program, display):
        """Whether the open popup menu holds the pointer (watch_presses set before the start).
        Wine grabs the pointer for a menu as its menu loop starts; the grab fails while the
        press that opened the menu is still held on the tray's icon window, whose process
        holds the pointer until the button is up, and Wine never tries again. A press outside
        the menu on a window of no Wine program then reaches no one, and the menu stays. The
        grab shows in the trace as the pointer entering the menu's window."""
        text = program.output()
        return any(re.search(rf" EnterNotify for hwnd/window \S+/{int(window):x}\n", text)
                   for window in self._menu_windows(display))

    def focus_menu(self, display):
        """Gives an open popup menu the keys. With no window manager X gives them to the
        window under the pointer, and the pointer rests on the icon, a window of Wine's
        shell, beside the menu: the menu, the program's visible window without a name, gets
        the focus, and the pointer leaves the icon, whose tooltip would show over the menu."""
        for window in self._menu_windows(display):
            display.run("xdotool", "windowfocus", window, check=False)
        display.park_pointer()

    @staticmethod
    def _menu_windows(display):
        """The X windows of the program's open popup menus: its visible windows without a
        name."""
        found = display.run("xdotool", "search", "--onlyvisible", "--class", "koropon-navi.exe",
                            check=False).stdout.split()
        menus = []
        for window in found:
            name = display.run("xdotool", "getwindowname", window, check=False)
            if name.returncode == 0 and name.stdout.strip() == "":
                menus.append(window)
        return menus


def windows_process(pid, exe_name):
    """The pid of the process that runs `exe_name` under Wine: the one started, or one of its
    children; `pid` when none is found."""
    todo = [pid]
    while todo:
        p = todo.pop()
        try:
            if exe_name.lower() in Path(f"/proc/{p}/cmdline").read_bytes().decode(
                    "utf-8", "replace").lower():
                return p
            children = Path(f"/proc/{p}/task/{p}/children").read_text().split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        todo += [int(c) for c in children]
    return pid


def wine_prefix(env):
    return Path(env.get("KOROPON_WINEPREFIX", ROOT / "build" / "windows" / "wineprefix"))


def unescape_wine(text):
    """Undoes Wine's debug quoting of a wide string: \\\\ \\" \\n \\r \\t and \\XXXX."""
    def one(m):
        s = m.group(1)
        return {"\\": "\\", '"': '"', "n": "\n", "r": "\r", "t": "\t"}.get(s) or chr(int(s, 16))
    return re.sub(r"\\([\\\"nrt]|[0-9a-fA-F]{4})", one, text)


BUILDS = {build.name: build for build in (LinuxBuild(), WindowsBuild())}


def from_environment():
    """The build under test, named by KOROPON_BUILD (set by ctest)."""
    return BUILDS[os.environ.get("KOROPON_BUILD", "linux")]
