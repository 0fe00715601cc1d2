"""Drives the real program in a virtual display: Xvfb, trayer as the tray host, xdotool for
the mouse and keys, ImageMagick's import for screenshots.

Each test gets a display of its own and a program folder of its own, so the settings file
starts fresh and tests can run side by side.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
INI_NAME = "ころぽんナビ.ini"
README_NAME = "お読み.txt"


def wait_for(predicate, timeout=10.0, step=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(step)


class Display:
    """An Xvfb server with trayer docked at the top right."""

    def __init__(self, width=1280, height=800):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.trayer = subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
             "--height", "32", "--SetDockType", "true", "--transparent", "false",
             "--tint", "0xd0d0d0"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        wait_for(lambda: self.panel() is not None, what="the trayer panel")

    def close(self):
        for proc in (self.trayer, self.xvfb):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()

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

    def visible_windows(self, title):
        """Visible windows whose name is exactly `title` (xdotool's own regular expressions
        do not match Japanese text reliably, so the names are compared here)."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", ".", check=False)
        found = []
        for w in out.stdout.split():
            name = self.run("xdotool", "getwindowname", w, check=False).stdout.rstrip("\n")
            if name == title:
                found.append(int(w))
        return found

    # --- input ---------------------------------------------------------------------------
    def click(self, x, y, button=1):
        self.run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.15)
        self.run("xdotool", "click", str(button))

    def click_icon(self, button, index=0):
        x, y, w, h = wait_for(lambda: self.tray_icons(), what="a tray icon")[index]
        self.click(x + w // 2, y + h // 2, button)

    def keys(self, *keys, delay=0.08):
        for key in keys:
            self.run("xdotool", "key", key)
            time.sleep(delay)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "30", text)

    # --- pictures ------------------------------------------------------------------------
    def screenshot(self, path):
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        self.run("import", "-window", "root", str(path))
        return path

    def changed_pixels(self, before, after):
        """How many pixels differ between two screenshots."""
        out = subprocess.run(["compare", "-metric", "AE", str(before), str(after), "null:"],
                             capture_output=True, text=True)
        return int(float(out.stderr.split()[0]))

    # --- clipboard -----------------------------------------------------------------------
    def clipboard(self):
        return self.run("xclip", "-selection", "clipboard", "-o", check=False).stdout

    def set_clipboard(self, text, target="UTF8_STRING"):
        proc = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", target, "-i"],
                                stdin=subprocess.PIPE, env=self.env)
        proc.communicate(text.encode("utf-8") if isinstance(text, str) else text)


class Program:
    """One copy of the program in a folder of its own, started in a Display."""

    def __init__(self, build, exe, display, workdir, recorder=True):
        self.build = build  # "linux" or "windows"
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
        self.env = dict(display.env, HOME=str(self.home), XDG_CONFIG_HOME=str(self.home / ".config"),
                        XDG_RUNTIME_DIR=str(self.dir / "run"), TMPDIR=str(self.dir / "tmp") + "/")
        (self.dir / "run").mkdir(mode=0o700, exist_ok=True)
        (self.dir / "tmp").mkdir(exist_ok=True)
        if recorder:
            # The file manager is replaced at the process boundary: stand-ins on PATH that
            # record what the program asked to open.
            bindir = self.dir / "bin"
            bindir.mkdir(exist_ok=True)
            for tool in ("xdg-open", "gio", "kde-open", "gnome-open", "exo-open"):
                stub = bindir / tool
                stub.write_text(f'#!/bin/sh\nprintf "%s\\n" "{tool} $*" >> "{self.opened_log}"\n')
                stub.chmod(0o755)
            self.env["PATH"] = f"{bindir}:{self.env['PATH']}"
            # No desktop detected: Qt then opens files and folders through xdg-open.
            self.env.pop("XDG_CURRENT_DESKTOP", None)
            self.env.pop("DESKTOP_SESSION", None)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent"
        self.proc = None

    @property
    def ini(self):
        return self.dir / INI_NAME

    def ini_text(self):
        if not self.ini.exists():
            return None
        data = self.ini.read_bytes()
        return data.decode("cp932" if self.build == "windows" else "utf-8")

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

    def opened(self):
        return self.opened_log.read_text().splitlines() if self.opened_log.exists() else []

    def command(self):
        if self.build == "windows":
            return [str(ROOT / "scripts" / "wine-run"), str(self.exe)]
        return [str(self.exe)]

    def start(self, wait_icon=True):
        self.proc = subprocess.Popen(self.command(), env=self.env, cwd=self.dir,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if wait_icon:
            wait_for(lambda: self.display.tray_icons() or self.proc.poll() is not None,
                     timeout=60, what="the program's tray icon")
            if self.proc.poll() is not None:
                raise RuntimeError(f"the program ended at start: {self.output()}")
            time.sleep(0.5)
        return self

    def output(self):
        try:
            out, _ = self.proc.communicate(timeout=1)
            return out.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            return ""

    def wait_exit(self, timeout=20):
        return self.proc.wait(timeout)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        if self.build == "windows":
            # The program's own Wine processes end with it; make sure the wineserver does not
            # keep a stale instance alive for the next test.
            subprocess.run([str(ROOT / "scripts" / "wine-run"), "wineboot", "-k"],
                           env=self.env, capture_output=True, timeout=30)


def artifacts_dir(build):
    base = Path(os.environ.get("KOROPON_E2E_OUT", ROOT / "build" / build / "e2e"))
    base.mkdir(parents=True, exist_ok=True)
    return base


def temp_workdir(build, name):
    return Path(tempfile.mkdtemp(prefix=f"koropon-{build}-{name}-"))
