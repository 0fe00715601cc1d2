#!/usr/bin/env python3
"""What a user feels at each click once the program runs: from the press on the tray icon
to the menu painted, and from the key that chooses a folder to the start of the program
that opens it, against the stock Qt tray with the same menu on the same host.

Each form of host has a row: trayer, an XEmbed tray, where the program pops the folder
menu itself with Qt's QMenu; and gtk-sni-tray, a status-notifier host, which draws the
item's exported menu (the folder menu with the settings menu as its last submenu) itself.
The reference is bench/baseline_tray in its stock forms: the same menu attached as the
icon's context menu, which Qt pops itself on the XEmbed tray ("stock") and exports to the
status-notifier host ("exported"), and which opens Windowsフォルダ with Qt's default open.

Both programs run at once, each docked in a session of its own (display, bus, host), so
that neither waits for the other to start; the runs alternate between them, which goes
first changing every pair. A press is timed by bench/paint_watch: it presses the right
button on the icon, notes the moment the X server has taken the press, and reads the
screen every millisecond until the inside of the menu (found once by a first click) is
painted. A choice is Down to Windowsフォルダ in the open menu and then Return, timed from
the moment the server has taken the Return to the moment a stand-in for the desktop's
opener on PATH (bench/opener_stamp, as xdg-open and its kin) notes its own start. Each
figure is the median of the paired ratios, ours over the reference's, with its
interquartile range.

A third rig per host is the same reference with the busy image (`baseline_tray <form> busy`):
it changes its icon's image just before the open and back a second later, as the program's
folder command does, so that its row shows the program against a reference that does that
much of the same work (the folder table and the folder check it still does not).

A fourth is the reference that does all the work the program's folder command must do
before the open (`baseline_tray_work <form> work`, built with the program's own Linux
libraries): the program's busy image, then the program's whole folder table (every entry's
lookup, the four custom folders read from the same settings file), and the open of the path
the table gives, the icon's normal image back a second later. Its row is the program's own
overhead: what the program does beyond that (its command dispatch, its folder check).

Usage: bench/click.py <koropon-navi> <baseline_tray> <baseline_tray_work> <paint_watch>
                      <opener_stamp> [runs]
Goal: each median against the stock reference at most 1.05x.
"""
import contextlib
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import benchlib
import builds
import feel
import hosts
from benchlib import harness

GOAL = 1.05
# Every option off: a chosen folder is opened, and nothing is copied.
ALL_OFF = {"フルパスをコピー": "False", "いつでもフォルダを開く": "False", "エクスプローラ": "False"}
# The inside of the menu that is watched, at most this large (a read of the screen a
# millisecond must stay cheap for the X server).
REGION_MAX = (200, 100)
REGION_MARGIN = 8
# Presses on the icon further apart than a double click (Qt's default interval is 400 ms):
# a second press sooner is a double click, which opens no menu.
PRESS_GAP = 0.6
# The busy reference's other image lasts a second; the next choice comes once it is over.
BUSY_SECONDS = 1.1


def changed_box(before, after, top):
    """(x, y, w, h) around every pixel below the line `top` in which two screenshots
    differ (the panel above it may light up the icon under the pointer)."""
    out = subprocess.run(["convert", str(before), str(after), "-compose", "difference",
                          "-composite", "-crop", f"+0+{top}", "+repage", "-threshold", "5%",
                          "-format", "%@", "info:"],
                         capture_output=True, text=True, check=True).stdout.strip()
    size, x, y = out.split("+")
    w, h = map(int, size.split("x"))
    return int(x), top + int(y), w, h


def icon_in_panel(host, scratch):
    """(x, y, w, h) of what in the host's panel is not the panel's colour: the icon, also
    one that fills the panel's height (which Host.icon_rect, looking inside the panel's
    border, does not see)."""
    x, y, w, h = host.panel()
    shot = host.display.region_shot(scratch / "panel.png", (x, y, w, h))
    out = subprocess.run(["convert", str(shot), "-fuzz", "8%", "-fill", "black", "-opaque",
                          hosts.PANEL_COLOUR, "-bordercolor", "black", "-border", "1",
                          "-format", "%@", "info:"], capture_output=True, text=True, check=True)
    size, ix, iy = out.stdout.strip().split("+")
    iw, ih = map(int, size.split("x"))
    return x + int(ix) - 1, y + int(iy) - 1, iw, ih


class Rig:
    """One program with its icon docked in a host of its own: the program itself
    (`program`, started by the harness, which checks its exit status) or the reference
    with its `args`. Its folder has the harness's PATH stand-ins, every opener among them
    replaced by bench/opener_stamp."""

    def __init__(self, stack, host_class, name, exe, opener, paint_watch, args=(),
                 program=False):
        workdir = Path(stack.enter_context(tempfile.TemporaryDirectory(
            prefix=f"koropon-click-{name}-")))
        self.host = host_class(workdir / "host")
        stack.callback(self.host.close)
        self.host.start()
        self.display = self.host.display
        self.paint_watch = paint_watch
        self.app = harness.Program(builds.BUILDS["linux"], exe, self.display, workdir / "program",
                                   bus=self.host.env["DBUS_SESSION_BUS_ADDRESS"])
        stack.callback(self.app.close)
        self.app.env.update(self.host.program_env())
        self.app.write_ini({"フォルダ": ALL_OFF})
        bindir = self.app.dir / "bin"
        for tool in harness.OPENERS:
            shutil.copy2(opener, bindir / tool)
        self.starts_log = bindir / "opener-starts.log"
        self.program = program
        self.args = tuple(args)
        if program:
            self.app.start(wait_icon=False)
            self.proc = self.app.proc
        else:
            self.proc = subprocess.Popen([str(self.app.exe), *args], env=self.app.env,
                                         cwd=self.app.dir, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            stack.callback(harness.end_process, self.proc)
        harness.wait_for(lambda: self.host.icon_rect() or self.proc.poll() is not None,
                         timeout=60, what=f"the icon of {name} in {self.host.name}")
        if self.proc.poll() is not None:
            raise RuntimeError(f"{name} ended with {self.proc.returncode} before its icon")
        self.host.settled_icon_rect()
        self.scratch = workdir / "shots"
        self.scratch.mkdir()
        self.icon = icon_in_panel(self.host, self.scratch)
        self.icon_watch = benchlib.IconWatch(self.display, self.icon, self.scratch / "icon")
        # The program's own start finishes a moment after its icon shows (the launch count,
        # its menu service); the clicks come after it.
        time.sleep(1.0)
        self.menu_region = self.find_menu()

    # --- the screen ----------------------------------------------------------------------
    def centre(self):
        x, y, w, h = self.icon
        return x + w // 2, y + h // 2

    def find_menu(self):
        """The inside of the menu a right click opens, from a first click."""
        self.display.park_pointer()
        before = self.display.screenshot(self.scratch / "before.png")
        self.display.click(*self.centre(), button=3)
        self.last_press = time.monotonic()
        harness.wait_for(lambda: harness.changed_pixels(before, self.display.screenshot(
            self.scratch / "menu.png")) > 5000, timeout=15, what="the menu of a right click")
        menu = self.display.settled_region_shot(self.scratch / "menu.png",
                                                (0, 0, self.display.width, self.display.height))
        px, py, pw, ph = self.host.panel()
        x, y, w, h = changed_box(before, menu, py + ph)
        self.before, self.menu_box = before, (x, y, w, h)
        self.close_menu()
        return (x + REGION_MARGIN, y + REGION_MARGIN, min(w - 2 * REGION_MARGIN, REGION_MAX[0]),
                min(h - 2 * REGION_MARGIN, REGION_MAX[1]))

    def menu_gone(self):
        shot = self.display.region_shot(self.scratch / "region.png", self.menu_box)
        reference = harness.crop(self.before, self.menu_box, self.scratch / "region-before.png")
        return harness.changed_pixels(reference, shot) < 100

    def close_menu(self):
        self.display.run("xdotool", "key", "Escape")
        harness.wait_for(self.menu_gone, timeout=10, step=0.05, what="the menu to close")
        self.display.park_pointer()

    def press_icon(self):
        """Presses the right button on the icon; the moments of the press and of the menu
        painted."""
        time.sleep(max(0.0, self.last_press + PRESS_GAP - time.monotonic()))
        x, y = self.centre()
        found = self.watch("press", 3, x, y, *self.menu_region)
        self.last_press = time.monotonic()
        return found

    def watch(self, *args):
        proc = subprocess.Popen([str(self.paint_watch), *map(str, args)], env=self.display.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        # Read to its end here: its lines follow one another within microseconds, and
        # communicate() would not see what this stream has already buffered.
        lines = proc.stdout.read().splitlines()
        if proc.wait(10) != 0 or not lines or lines[0] != "ready":
            raise RuntimeError(f"paint_watch ended with {proc.returncode}: {lines}")
        return {name: float(seconds) for name, seconds, *_ in map(str.split, lines[1:])}

    # --- one run -------------------------------------------------------------------------
    def press_to_menu(self):
        """Seconds from the right press on the icon to the menu painted; the menu is
        closed again."""
        found = self.press_icon()
        self.close_menu()
        return found["menu"] - found["press"]

    def opener_starts(self):
        if not self.starts_log.exists():
            return []
        return [float(line.split()[0]) for line in self.starts_log.read_text().splitlines()]

    def choice_to_opener(self):
        """Seconds from the Return that chooses Windowsフォルダ to the opener's start."""
        self.press_icon()
        time.sleep(0.2)
        self.display.run("xdotool", "key", "Down")
        time.sleep(0.2)
        seen = len(self.opener_starts())
        pressed = self.watch("key", "Return")["key"]
        harness.wait_for(lambda: len(self.opener_starts()) > seen, timeout=15, step=0.02,
                         what="the opener's start")
        harness.wait_for(self.menu_gone, timeout=10, step=0.05, what="the menu to close")
        # Away from the icon, which a host may light up under the pointer.
        self.display.park_pointer()
        if self.program:
            # The command's pause, until the icon shows its normal image again.
            self.icon_watch.wait_cycle()
        elif "busy" in self.args or "work" in self.args:
            # The reference's own second of the other image.
            time.sleep(BUSY_SECONDS)
        return self.opener_starts()[seen] - pressed


def paired_runs(runs, ours, theirs):
    a, b = feel.alternate(runs, ours, theirs)
    return feel.paired(a, b)


def run(program, baseline, baseline_work, paint_watch, opener, runs=20):
    out = {}
    for host_class, mode, name in ((hosts.TrayerHost, "stock", "trayer"),
                                   (hosts.GtkSniTrayHost, "exported", "gtk-sni-tray")):
        with contextlib.ExitStack() as stack:
            ours = Rig(stack, host_class, "koropon-navi", program, opener, paint_watch,
                       program=True)
            theirs = Rig(stack, host_class, "baseline", baseline, opener, paint_watch, [mode])
            busy = Rig(stack, host_class, "baseline-busy", baseline, opener, paint_watch,
                       [mode, "busy"])
            work = Rig(stack, host_class, "baseline-work", baseline_work, opener, paint_watch,
                       [mode, "work"])
            out[f"menu_{name}"] = paired_runs(runs, ours.press_to_menu, theirs.press_to_menu)
            out[f"open_{name}"] = paired_runs(runs, ours.choice_to_opener,
                                              theirs.choice_to_opener)
            out[f"open_busy_{name}"] = paired_runs(runs, ours.choice_to_opener,
                                                   busy.choice_to_opener)
            out[f"open_work_{name}"] = paired_runs(runs, ours.choice_to_opener,
                                                   work.choice_to_opener)
            for rig in (ours, theirs, busy, work):
                targets = {line.split()[-1] for line in rig.starts_log.read_text().splitlines()}
                if targets != {"file:///"}:
                    raise RuntimeError(f"the opener was given {sorted(targets)}, not file:///")
    return out


def main():
    program, baseline, baseline_work, watch, opener = (Path(a).resolve() for a in sys.argv[1:6])
    runs = int(sys.argv[6]) if len(sys.argv) > 6 else 20
    r = run(program, baseline, baseline_work, watch, opener, runs)
    for name in ("trayer", "gtk-sni-tray"):
        print(feel.show(f"{name} press -> menu", r[f"menu_{name}"], "ms", 1000))
        print(feel.show(f"{name} choice -> opener", r[f"open_{name}"], "ms", 1000))
        print(feel.show(f"{name} choice -> opener, reference with the busy image",
                        r[f"open_busy_{name}"], "ms", 1000))
        print(feel.show(f"{name} choice -> opener, reference with the same required work",
                        r[f"open_work_{name}"], "ms", 1000))


if __name__ == "__main__":
    main()
