"""The about window's ways to close, Enter, Esc and its とじる button, in each state the
window can be in: while the program is resident and after 終了 left it as the program's
last window (the program then ends with it, with status 0)."""
import unittest

import harness
from e2e_case import SETTINGS_BUTTON, SETTINGS_MENU, E2ECase
import test_about
from test_about import CLOSE

# (how the window is closed, Tab presses before it: 1 puts the focus on the selector)
WAYS = (("Escape", 0), ("Return", 0), ("Escape", 1), ("Return", 1), ("button", 0))


class AboutKeysTest(E2ECase):
    # The about tests' steps (a name for their class here would make this module run
    # those tests too, beside their own rows, on the same screenshot files).
    open_about = test_about.AboutTest.open_about
    focus = test_about.AboutTest.focus

    def close(self, about, way, tabs):
        self.focus(about)
        self.display.keys(*["Tab"] * tabs)
        if way == "button":
            about.click(CLOSE)
        else:
            self.display.keys(way)
        harness.wait_for(about.gone, what=f"{way} to close the about window")

    def test_closes_after_exit(self):
        """終了 while the window is open: the icon goes, and each way still closes the
        window and ends the program with status 0."""
        for way, tabs in WAYS:
            with self.subTest(way=way, tabs=tabs):
                program = self.program(f"after-exit-{way}-{tabs}").start()
                about = self.open_about()
                self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "終了")
                harness.wait_for(lambda: not self.display.tray_icons(), what="the icon to go")
                self.assertTrue(program.alive(), "the program ended with its window open")
                self.close(about, way, tabs)
                self.assertEqual(program.wait_exit(30), 0)
                program.close()

    def test_closes_while_resident(self):
        """With the icon there, each way closes the window and the program stays."""
        program = self.program().start()
        for way, tabs in WAYS:
            with self.subTest(way=way, tabs=tabs):
                about = self.open_about()
                self.close(about, way, tabs)
                self.assertTrue(program.alive())
                self.assertEqual(len(self.display.tray_icons()), 1)


if __name__ == "__main__":
    unittest.main()
