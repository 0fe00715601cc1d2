"""A failed open says why, at the icon, as a missing folder does: へるぷ where the desktop
cannot open お読み.txt (Windows: no program for .txt; Linux: no opener at all) shows the
notification naming the file. In the project's Wine prefix .txt files open in Notepad, so
へるぷ opens the readme there."""
import subprocess
import unittest

import harness
from e2e_case import BUILD, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase, changed_box

# Where the notification shows: below the icon at the top right of the screen.
NOTICE_HEIGHT = 140
NOTICE_WIDTH = 640


class OpenRefusedTest(E2ECase):
    def notice_region(self):
        return (self.display.width - NOTICE_WIDTH, 0, NOTICE_WIDTH, NOTICE_HEIGHT)

    def help_and_notice(self, program, name):
        """へるぷ, then the notice at the icon. The settings menu opens there too, and reaches
        below the notice's region: once its rows below the region are as before, it has
        closed, and what then differs in the region is the notice."""
        region = self.notice_region()
        before = self.display.region_shot(self.scratch("notice-before"), region)
        screen = self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "へるぷ", name=f"{name}-menu")
        self.display.park_pointer()
        x, y, w, h = changed_box(screen, self.out / f"{BUILD}-{name}-menu.png")
        self.assertGreater(y + h, NOTICE_HEIGHT, "the settings menu lies inside the notice's region")
        below = (x, NOTICE_HEIGHT, w, y + h - NOTICE_HEIGHT)
        menu_rows = harness.crop(screen, below, self.scratch("menu-rows-before"))
        self.await_region(menu_rows, below, "menu-rows", lambda n: n < 50,
                          "the settings menu to close")
        self.await_region(before, region, "notice", lambda n: n > 2000, "the notice at the icon")
        self.shot(name)
        self.assertTrue(program.alive())

    def await_region(self, before, region, name, done, what):
        """Waits until a shot of `region` differs from `before` in a count of pixels that
        `done` takes."""
        counts = []

        def check():
            counts.append(harness.changed_pixels(
                before, self.display.region_shot(self.scratch(name), region)))
            return done(counts[-1])
        harness.wait_for(check, what=what, seen=lambda: f"{counts[-1]} pixels changed")

    @unittest.skipUnless(BUILD.wine, "Wine's shell and Notepad")
    def test_help_opens_in_notepad(self):
        program = self.program().start()
        since = program.opens()
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "へるぷ")
        readme = program.native(program.dir / harness.README_NAME)
        self.assertOpens(program, [harness.Open("default", readme)], since)
        harness.wait_for(lambda: [w for w, name in self.display.window_names().items()
                                  if harness.README_NAME in name], timeout=30,
                         what="Notepad's window on the readme")
        self.shot("help-in-notepad")

    def test_a_refused_open_is_said_at_the_icon(self):
        program = self.program()
        if BUILD.wine:
            # No program for .txt in this display's prefix.
            subprocess.run([str(harness.ROOT / "scripts" / "wine-run"), "reg", "delete",
                            r"HKLM\Software\Classes\.txt", "/f"], env=program.env,
                           capture_output=True, timeout=60, check=True)
        else:
            # No opener at all: the stand-ins gone and nothing else on PATH.
            for tool in harness.OPENERS:
                (program.dir / "bin" / tool).unlink()
            program.env["PATH"] = str(program.dir / "bin")
        program.start()
        self.help_and_notice(program, "help-refused")


if __name__ == "__main__":
    unittest.main()
