"""The common fixture of the end-to-end tests: one display, one program folder per test.

The build under test comes from the environment, set by ctest:
  KOROPON_BUILD  linux | windows
  KOROPON_EXE    the program to copy and start
"""
import os
import time
import unittest
from pathlib import Path

import harness

BUILD = os.environ.get("KOROPON_BUILD", "linux")
EXE = Path(os.environ.get("KOROPON_EXE", "build/linux/src/platform/qt/koropon-navi")).resolve()

# Keyboard paths through the menus, counted from the first entry (separators are skipped by
# the menus themselves).
SETTINGS_MENU = ["設定0", "設定1", "設定2", "設定3", "エクスプローラで開く", "フルパスをコピー",
                 "いつでもフォルダを開く", "へるぷ", "情報", "終了"]
FOLDER_MENU = [f"ころぽん{i}" for i in range(14)] + ["開く3", "開く10"]
# Greyed entries, which keyboard navigation skips: on Linux the favourites have no
# counterpart, and the test home has no file-manager scripts folder for SendTo.
GREYED = {"ころぽん4", "ころぽん7"} if BUILD == "linux" else set()


class E2ECase(unittest.TestCase):
    def setUp(self):
        self.display = harness.Display()
        self.addCleanup(self.display.close)
        self.out = harness.artifacts_dir(BUILD)
        self.programs = []

    def program(self, name=None, workdir=None):
        workdir = workdir or harness.temp_workdir(BUILD, name or self._testMethodName)
        program = harness.Program(BUILD, EXE, self.display, workdir)
        self.programs.append(program)
        self.addCleanup(program.stop)
        return program

    def shot(self, name):
        return self.display.screenshot(self.out / f"{BUILD}-{name}.png")

    def popup(self, button):
        """Opens a menu from the tray icon; returns the screenshot that shows it."""
        before = self.shot("before-popup")
        self.display.click_icon(button)
        harness.wait_for(lambda: self.display.changed_pixels(before, self.shot("popup")) > 2000,
                         timeout=10, what="a menu to appear")
        time.sleep(0.3)
        return before

    def choose(self, button, menu, entry, name=None):
        """Pops up a menu and picks `entry` with the keyboard (Down from the top)."""
        self.popup(button)
        if name:
            self.shot(name)
        downs = sum(1 for e in menu[:menu.index(entry) + 1] if e not in GREYED)
        self.display.keys(*(["Down"] * downs), "Return")
        time.sleep(0.5)

    def exit_program(self, program):
        self.choose(1, SETTINGS_MENU, "終了")
        program.wait_exit(30)
