"""A failed open says why, at the icon, as a missing folder does: へるぷ where the desktop
cannot open お読み.txt (Windows: no program for .txt; Linux: no opener at all) shows the
notification naming the file. In the project's Wine prefix .txt files open in Notepad, so
へるぷ opens the readme there."""
import subprocess
import time
import unittest

import harness
from e2e_case import BUILD, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase

# Where the notification shows: below the icon at the top right of the screen.
NOTICE_HEIGHT = 140
NOTICE_WIDTH = 640


class OpenRefusedTest(E2ECase):
    def notice_region(self):
        return (self.display.width - NOTICE_WIDTH, 0, NOTICE_WIDTH, NOTICE_HEIGHT)

    def help_and_notice(self, program, name):
        """へるぷ, then the notice at the icon, which stays (a closing menu does not)."""
        region = self.notice_region()
        before = self.display.region_shot(self.scratch("notice-before"), region)
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "へるぷ")
        self.display.park_pointer()

        def shown():
            time.sleep(0.5)
            shot = self.display.region_shot(self.scratch("notice"), region)
            return shot if harness.changed_pixels(before, shot) > 2000 else None
        harness.wait_for(lambda: shown() and shown(), timeout=20, what="the notice at the icon")
        self.shot(name)
        self.assertTrue(program.alive())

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
