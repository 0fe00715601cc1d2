"""The common fixture of the end-to-end tests: one display, one program folder per test.

The build under test comes from the environment, set by ctest:
  KOROPON_BUILD  linux | windows (the build's differences: builds.py)
  KOROPON_EXE    the program to copy and start
  KOROPON_E2E_OUT       where screenshots go (default build/<build>/e2e)
  KOROPON_E2E_KEEP=1    keep each test's program folder (settings, logs) under $TMPDIR
"""
import collections
import os
import shutil
import subprocess
import time
import unittest
from pathlib import Path

import builds
import harness

BUILD = builds.from_environment()
EXE = Path(os.environ.get("KOROPON_EXE", "build/linux/src/platform/qt/koropon-navi")).resolve()

# Keyboard paths through the menus, counted from the first entry (separators are skipped by
# the menus themselves).
SETTINGS_MENU = ["設定0", "設定1", "設定2", "設定3", "エクスプローラで開く", "フルパスをコピー",
                 "いつでもフォルダを開く", "へるぷ", "情報", "終了"]
FOLDER_MENU = [f"ころぽん{i}" for i in range(14)] + ["開く3", "開く10"]
# Greyed entries, which keyboard navigation skips.
GREYED = BUILD.greyed
FOLDER_BUTTON, SETTINGS_BUTTON = 3, 1
# The settings keys of the three options, by entry.
OPTION_KEYS = {"エクスプローラで開く": "エクスプローラ", "フルパスをコピー": "フルパスをコピー",
               "いつでもフォルダを開く": "いつでもフォルダを開く"}
# A folder command shows the busy image for about a second; this is ample on a loaded machine.
BUSY_TIMEOUT = 30
# Pixels by which a picture of the icon must differ to be another image: the two images
# differ in well over a hundred, a redraw of the same image in a few.
ICON_CHANGE = 20


class E2ECase(unittest.TestCase):
    # The screen edge trayer docks at (harness.Display).
    tray_edge = "top"

    def setUp(self):
        self.display = self.make_display()
        self.addCleanup(self.display.close)
        self.addCleanup(BUILD.attach(self.display))
        self.out = harness.artifacts_dir(BUILD)
        self.programs = []

    def make_display(self):
        return harness.Display(edge=self.tray_edge)

    def program(self, name=None, workdir=None):
        workdir = workdir or harness.temp_workdir(BUILD, name or self._testMethodName)
        if not os.environ.get("KOROPON_E2E_KEEP"):
            self.addCleanup(shutil.rmtree, workdir, True)
        program = harness.Program(BUILD, EXE, self.display, workdir)
        self.programs.append(program)
        self.addCleanup(program.close)
        return program

    def shot(self, name):
        return self.display.screenshot(self.out / f"{BUILD}-{name}.png")

    def scratch(self, name):
        """A picture path for intermediate shots, kept beside the named screenshots."""
        return self.out / "scratch" / f"{BUILD}-{self._testMethodName}-{name}.png"

    def await_launch_count(self, program, count):
        """Waits for the stored launch count to read `count`: the program writes it a moment
        after its icon shows, so a read right after the start may find the old value."""
        harness.wait_for(lambda: program.ini_value("データ", "起動回数") == count,
                         what=f"起動回数={count} in the settings file",
                         seen=lambda: program.ini_value("データ", "起動回数"))

    # --- menus ---------------------------------------------------------------------------
    def settle(self, name="settle", timeout=harness.BUDGET):
        """Waits until the screen stops changing (two equal shots a tenth of a second apart);
        returns the last screenshot. A screen still changing when the budget runs out fails."""
        shots = [self.display.screenshot(self.scratch(f"{name}-0"))]
        changes = []

        def settled():
            time.sleep(harness.SETTLED_FOR)
            now = self.display.screenshot(self.scratch(f"{name}-{len(shots) % 2 + 1}"))
            changes.append(harness.changed_pixels(shots[-1], now))
            shots.append(now)
            return now if changes[-1] == 0 else None
        return harness.wait_for(settled, timeout=timeout, step=0,
                                what=f"the screen to settle ({name})",
                                seen=lambda: f"{changes[-1]} pixels changed between the "
                                "last two shots")

    def await_screen(self, before, name, more_than=None, fewer_than=None, what="the screen",
                     timeout=harness.BUDGET):
        """Waits until a new screenshot differs from `before` in more than `more_than` pixels
        (something came) or in fewer than `fewer_than` (it went); the screenshot. A budget
        that runs out fails with the count of the last shot."""
        counts = []

        def check():
            shot = self.display.screenshot(self.scratch(name))
            counts.append(self.display.changed_pixels(before, shot))
            done = counts[-1] > more_than if more_than is not None else counts[-1] < fewer_than
            return shot if done else None
        return harness.wait_for(check, timeout=timeout, what=what,
                                seen=lambda: f"{counts[-1]} pixels changed")

    def popup(self, button):
        """Opens a menu from the tray icon; returns the screenshot taken before it.

        The pointer rests away from the icon before the click and after the menu has closed,
        so that no tooltip of the icon shows in the pictures. The menu never covers the
        icon, and with no window manager the keys go to the window under the pointer, so
        the build hands them to the menu (builds.*.focus_menu)."""
        self.display.park_pointer()
        before = self.settle("before-popup")
        self.display.click_icon(button)
        self.await_screen(before, "popup", more_than=2000, what="a menu to appear")
        BUILD.focus_menu(self.display)
        self.settle("popup")
        return before

    def close_menu(self, before):
        """Closes the open menu with Escape. On a loaded machine a menu may take the keys only
        after the key has come (Wine's menu loop starts late): while it stays open, it is
        given the keys and the key is sent again, within one budget."""
        deadline = time.monotonic() + harness.BUDGET
        while True:
            self.display.keys("Escape")
            self.display.park_pointer()
            left = deadline - time.monotonic()
            try:
                self.await_screen(before, "after", fewer_than=500, what="the menu to close",
                                  timeout=max(0.0, min(5.0, left)))
                return
            except TimeoutError:
                if left <= 5.0:
                    raise
            BUILD.focus_menu(self.display)

    def await_handled(self):
        """Waits until the program has handled what it was given before: the program handles
        one thing after another on its one thread, so once the settings menu has come at a
        click on the icon (and been closed again), what came before the click is done. The
        anchor for a check that something did not happen."""
        self.close_menu(self.popup(SETTINGS_BUTTON))

    def menu_shot(self, button, name):
        """Pops up a menu, saves a screenshot of it as `name` (and the menu alone as
        `name`-menu) and closes it again; returns the screenshot and the menu's rectangle."""
        before = self.popup(button)
        path = self.shot(name)
        rect = changed_box(before, path)
        harness.crop(path, rect, self.out / f"{BUILD}-{name}-menu.png")
        self.close_menu(before)
        return path, rect

    def downs(self, menu, entry):
        return sum(1 for e in menu[:menu.index(entry) + 1] if e not in GREYED)

    def choose(self, button, menu, entry, name=None):
        """Pops up a menu and picks `entry` with the keyboard (Down from the top); returns the
        screenshot taken before the menu came. What the choice does is the caller's to await:
        a window, a write, an open, the end."""
        before = self.popup(button)
        if name:
            self.shot(name)
        self.display.keys(*(["Down"] * self.downs(menu, entry)), "Return")
        return before

    def toggle(self, button, menu, entry):
        """Picks a menu entry that opens nothing and waits for its menu to have closed."""
        before = self.choose(button, menu, entry)
        self.display.park_pointer()
        self.await_screen(before, "toggled", fewer_than=500,
                          what=f"the menu to close after {entry}")

    def entry_band(self, button, menu, entry):
        """The rows (y0, y1) of an entry in its menu, found by highlighting it."""
        before = self.popup(button)
        plain = self.display.screenshot(self.scratch("band-plain"))
        self.display.keys(*(["Down"] * self.downs(menu, entry)))
        # The highlight walks down the menu as the keys are handled: the band is the one it
        # shows in two shots in a row.
        shots = [None]

        def band():
            rows = harness.changed_rows(plain, self.display.screenshot(self.scratch("band-lit")))
            last, shots[0] = shots[0], rows
            return rows if rows and rows == last else None
        try:
            rows = harness.wait_for(band, what=f"{entry} to be highlighted",
                                    seen=lambda: f"changed rows {shots[0]}")
        finally:
            self.close_menu(before)
        return min(rows), max(rows)

    def exit_program(self, program):
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "終了", name="exit-menu")
        try:
            program.wait_exit(30)
        except subprocess.TimeoutExpired:
            self.shot("exit-timeout")
            raise

    # --- the tray icon -------------------------------------------------------------------
    def icon_shot(self, name, settled=False):
        rect = harness.wait_for(self.display.tray_icons, what="a tray icon")[0]
        if settled:
            return self.display.settled_region_shot(self.scratch(f"icon-{name}"), rect)
        return self.display.region_shot(self.scratch(f"icon-{name}"), rect)

    def wait_busy_cycle(self, normal):
        """Awaits the busy image and then the normal one again; `normal` is a picture of the
        icon taken before the command. Returns the pictures of the busy image and of the
        icon after it.

        The normal image need not come back pixel for pixel: Wine's tray draws an icon it
        has just been given a little differently at the edges from one it is given again.
        So the icon counts as back once it has left the busy image and is nearer to the
        normal image than to the busy one (a panel that redraws the edge of a busy icon
        changes it too, and leaves it busy)."""
        def busy_seen():
            shot = self.icon_shot("changing")
            if self.display.changed_pixels(normal, shot) <= ICON_CHANGE:
                return None
            return shutil.copy(shot, self.scratch("icon-busy-seen.png"))
        seen = harness.wait_for(busy_seen, timeout=BUSY_TIMEOUT, step=0.05, what="the busy image")
        busy = self.icon_shot("busy", settled=True)
        if harness.changed_pixels(normal, busy) < harness.changed_pixels(seen, busy):
            # On a busy machine the pause can end while the icon is looked at until it stands
            # still: what stood still is the normal image back, and the cycle is over.
            return Path(seen), busy
        counts = []

        def back():
            now = self.icon_shot("changing")
            counts.append((self.display.changed_pixels(normal, now),
                           self.display.changed_pixels(busy, now)))
            return counts[-1][1] > ICON_CHANGE and counts[-1][0] < counts[-1][1]
        harness.wait_for(back, timeout=BUSY_TIMEOUT, step=0.05,
                         what="the normal image to come back",
                         seen=lambda: "pixels changed from the normal image and from the busy "
                         f"one: {counts[-1]}")
        after = self.icon_shot("after", settled=True)
        self.assertLess(harness.changed_pixels(normal, after),
                        harness.changed_pixels(busy, after),
                        "the icon after the command is not the normal image")
        return busy, after

    def folder_command(self, program, entry, name=None):
        """Picks a folder entry and waits for its command to end (the busy image shown and
        gone again)."""
        normal = self.icon_shot("normal", settled=True)
        self.choose(FOLDER_BUTTON, FOLDER_MENU, entry, name=name)
        busy, _ = self.wait_busy_cycle(normal)
        self.assertTrue(program.alive(), f"the program ended during {entry}: {program.output()}")
        return busy

    # --- expectations --------------------------------------------------------------------
    def expected_open(self, kind, target):
        """The records one open leaves. The Linux build's explorer view goes to the file
        manager over D-Bus; none answers in the test session, so the program falls back to
        the default open."""
        if not BUILD.wine and kind == "explore":
            return [harness.Open("explore", target), harness.Open("default", target)]
        return [harness.Open(kind, target)]

    def assertOpens(self, program, expected, since=(), timeout=harness.BUDGET):
        """The requests made since the snapshot `since` (an earlier program.opens()) are
        exactly `expected`, in any order."""
        def new():
            left = collections.Counter(since)
            fresh = []
            for record in program.opens():
                if left[record]:
                    left[record] -= 1
                else:
                    fresh.append(record)
            return sorted(fresh, key=lambda o: (o.kind, str(o.target)))
        want = sorted(expected, key=lambda o: (o.kind, str(o.target)))
        try:
            harness.wait_for(lambda: len(new()) >= len(want), timeout=timeout,
                             what=f"the opens {want}")
        except TimeoutError:
            pass
        self.assertEqual(new(), want)
        if BUILD.wine:
            for record in want:
                self.await_explorer_window(program, record)

    def await_explorer_window(self, program, record):
        """Under Wine each folder opened brings up a window of Wine's explorer, titled with
        the folder's name, a little later. It is awaited: it takes the keyboard when it
        comes, and must not come in the middle of the next menu."""
        if record.kind not in ("default", "explore") or not isinstance(record.target, str):
            return
        leaf = record.target.rstrip("\\").rpartition("\\")[2]
        folder = program.host_path(record.target)
        if not leaf or folder is None or not folder.is_dir():
            return
        # Wine shows a folder that is open already in the window it has.
        harness.wait_for(lambda: self.display.visible_windows(leaf), timeout=30,
                         what=f"Wine's explorer window on {leaf}")


def changed_box(before, after):
    """The bounding box (x, y, w, h) of the pixels that differ between two screenshots."""
    out = subprocess.run(
        ["convert", str(before), str(after), "-compose", "difference", "-composite",
         "-colorspace", "gray", "-threshold", "0", "-format", "%@", "info:"],
        capture_output=True, text=True, check=True).stdout
    size, x, y = out.strip().split("+")
    w, h = size.split("x")
    return int(x), int(y), int(w), int(h)
