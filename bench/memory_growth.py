#!/usr/bin/env python3
"""Memory with use: how much the resident set grows over many folder commands once the
program has settled, in the Linux build and in the Windows build under Wine.

The program runs in a display with trayer. Each command is given as a user gives it: a
right click on the icon, the keys to the entry and Return, and the command is over when
the icon shows the normal image again after the busy one. The commands take turns between
Windowsフォルダ and クリップボードにコピーされたフォルダ, with a folder put on the
clipboard by another program before each of the latter (the clipboard is read then). After the first `WARM` commands
(the code and data that any command needs are then in place), the resident set (VmRSS) and
its private part (RssAnon) are read after every command; the figure is the growth over the
next `COMMANDS`, with the slope of a straight line through every reading (a steady growth
per command, not one step).

The Linux build copies the path and opens the folder (フルパスをコピー and
いつでもフォルダを開く on; the harness's stand-ins for the file manager answer). The
Windows build only copies it: under Wine every opening would start another explorer
window of Wine's. Under Wine the figures are those of the process that runs the .exe.

Usage: bench/memory_growth.py linux <koropon-navi> [commands]
       bench/memory_growth.py windows <koropon-navi.exe> [commands]
Goal: at most 100 KB of growth over 400 commands, in each build.
"""
import contextlib
import subprocess
import sys
import time
from pathlib import Path

import benchlib
import builds
import feel
import folder_cpu
import wine_tray
from benchlib import harness

ROOT = Path(__file__).resolve().parents[1]
WARM = 25
COMMANDS = 400
GOAL_KB = 100
# A command that did not show the busy image (a key lost to a menu not yet ready) is given
# again; more misses than this in a row end the run.
RETRIES = 3
# What another program has put on the clipboard before each command of the clipboard entry.
COPIED = "/usr/share"
# Pixels of the screen that differ from the screen with every menu closed while the folder
# menu is open (it covers some 90 000).
MENU_PIXELS = 2000


def memory_kb(pid):
    return {"rss_kb": feel.status_kb(pid, "VmRSS"), "anon_kb": feel.status_kb(pid, "RssAnon")}


def slope(values):
    """The least-squares slope of values over their indexes."""
    n = len(values)
    mean_x, mean_y = (n - 1) / 2, sum(values) / n
    den = sum((i - mean_x) ** 2 for i in range(n))
    return sum((i - mean_x) * (v - mean_y) for i, v in enumerate(values)) / den if den else 0.0


class Commands:
    """Folder commands given through the icon's menu in a display with trayer, taking turns
    between Windowsフォルダ (Down from the top) and クリップボードにコピーされたフォルダ (Up
    three times from the bottom, past ごみ箱を開く and コントロールパネルを開く), the
    clipboard holding `copied` from another program (xclip) each time; `settle` is how long
    the menus of the build want before they take keys."""

    ENTRIES = (("Down",), ("Up", "Up", "Up"))

    def __init__(self, display, build, icon, scratch, settle, copied):
        self.display, self.build, self.settle, self.copied = display, build, settle, copied
        self.rect = icon
        display.park_pointer()
        self.watch = benchlib.IconWatch(display, icon, scratch)
        self.closed = display.screenshot(self.watch.scratch / "closed.png")
        self.given = 0

    def menu_open(self):
        return harness.changed_pixels(self.closed, self.display.screenshot(
            self.watch.scratch / "menu.png")) > MENU_PIXELS

    def one(self):
        display = self.display
        keys = self.ENTRIES[self.given % len(self.ENTRIES)]
        for _ in range(RETRIES):
            if keys != self.ENTRIES[0]:
                display.set_clipboard(self.copied)
            x, y, w, h = self.rect
            display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "3")
            harness.wait_for(self.menu_open, what="the folder menu")
            # Under Wine the keys go to the window under the pointer, the icon of Wine's
            # shell: the menu is given them, and the pointer leaves the icon.
            self.build.focus_menu(display)
            display.park_pointer()
            time.sleep(self.settle)
            for key in keys:
                display.run("xdotool", "key", key)
                time.sleep(self.settle)
            display.run("xdotool", "key", "Return")
            try:
                self.watch.wait_cycle(timeout=10)
                self.given += 1
                return
            except TimeoutError:
                # Keys the menu did not take: it is closed, and the command given again.
                self.build.focus_menu(display)
                display.run("xdotool", "key", "Escape", check=False)
                harness.wait_for(lambda: not self.menu_open(),
                                 what="the folder menu to close on Escape")
        raise RuntimeError(f"{RETRIES} folder commands in a row showed no busy image")


def measure(commands, pid, count, warm):
    """Readings after the warm-up and after each of the `count` commands after it."""
    for _ in range(warm):
        commands.one()
    readings = [memory_kb(pid)]
    for _ in range(count):
        commands.one()
        readings.append(memory_kb(pid))
    return summary(readings, count, warm)


def summary(readings, count, warm):
    out = {"commands": count, "warm": warm, "first": readings[0], "last": readings[-1]}
    for key in ("rss_kb", "anon_kb"):
        values = [r[key] for r in readings]
        out[key.replace("_kb", "_growth_kb")] = values[-1] - values[0]
        out[key.replace("_kb", "_slope_kb")] = slope(values)
    return out


def run_linux(program, count=COMMANDS, warm=WARM):
    with contextlib.ExitStack() as stack:
        session = stack.enter_context(benchlib.Session())
        app = session.program(program, "memory", recorder=True)
        app.write_ini({"フォルダ": folder_cpu.OPENING})
        app.start()
        stack.callback(app.close)
        icon = benchlib.only_icon(session.display, app.proc)
        commands = Commands(session.display, builds.BUILDS["linux"], icon,
                            session.work / "shots", settle=0.15, copied=COPIED)
        result = measure(commands, app.proc.pid, count, warm)
        opened = {o.target for o in app.opens() if o.kind == "default"}
        if opened != {"/", COPIED}:
            raise RuntimeError(f"the commands opened {sorted(opened)}, not / and {COPIED}")
        if app.proc.poll() is not None:
            raise RuntimeError(f"the program ended with {app.proc.returncode}")
    return result


def run_windows(program, count=COMMANDS, warm=WARM):
    with benchlib.Session() as session:
        rig = wine_tray.WineRig(session, program, "memory")
        rig.app.write_ini({"フォルダ": folder_cpu.COPY_ONLY})
        env = rig.app.env
        proc = rig.start(env)
        try:
            icon = benchlib.only_icon(session.display, proc, timeout=60)
            time.sleep(1.0)
            pid = builds.windows_process(proc.pid, rig.app.exe.name)
            windows = builds.BUILDS["windows"]
            commands = Commands(session.display, windows, icon, session.work / "shots",
                                settle=0.35, copied=windows.native(COPIED))
            result = measure(commands, pid, count, warm)
            if proc.poll() is not None:
                raise RuntimeError(f"the program ended with {proc.returncode}")
            # The last command copied the one entry or the other.
            copied = session.display.clipboard()
            if copied not in (windows.windows_folder, windows.native(COPIED),
                              windows.native(COPIED) + "\\"):
                raise RuntimeError(f"the commands did not copy their folders ({copied!r})")
        finally:
            harness.end_process(proc)
            subprocess.run([str(ROOT / "scripts" / "wine-stop")], env=env, capture_output=True)
    return result


def show(name, r):
    return (f"{name}: after {r['warm']} commands {r['first']['rss_kb']} KB resident "
            f"({r['first']['anon_kb']} KB private); {r['commands']} more grow it by "
            f"{r['rss_growth_kb']} KB ({r['rss_slope_kb']:.2f} KB a command; private "
            f"{r['anon_growth_kb']} KB, {r['anon_slope_kb']:.2f} KB a command), goal ≤ "
            f"{GOAL_KB} KB")


def main():
    build, program = sys.argv[1], Path(sys.argv[2]).resolve()
    count = int(sys.argv[3]) if len(sys.argv) > 3 else COMMANDS
    run = run_linux if build == "linux" else run_windows
    print(show(build, run(program, count)))


if __name__ == "__main__":
    main()
