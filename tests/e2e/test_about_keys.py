"""The about window's ways to close, Enter, Esc and its とじる button, in each state the
window can be in: while the program is resident and after 終了 left it as the program's
last window (the program then ends with it, with status 0)."""
import unittest

import harness
from e2e_case import BUILD, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase
import test_about
from test_about import ABOUT, CLOSE, SURFACE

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

    def test_keys_come_back_after_a_menu_command(self):
        """The window the user was in lends the keyboard to the tray for the menu and has it
        back once the menu has closed: after an option toggled, and after 終了, which leaves
        the window open without the icon. No click into the window after the menu: without
        a window manager X gives the keys to the window under the pointer, so the pointer
        only rests on it."""
        rows = (("フルパスをコピー", "Escape"), ("終了", "Escape"), ("終了", "Return"))
        for row, (entry, key) in enumerate(rows):
            with self.subTest(entry=entry, key=key):
                # An ASCII folder name: the private bus's address is its path.
                program = self.program(f"after-menu-{row}").start()
                try:
                    about = self.open_about()
                    self.focus(about)
                    self.choose(SETTINGS_BUTTON, SETTINGS_MENU, entry)
                    if entry == "終了":
                        harness.wait_for(lambda: not self.display.tray_icons(),
                                         what="the icon to go")
                        about.save("about-after-exit")
                    if BUILD.wine:
                        # The keyboard is back when Windows names the about window the
                        # foreground window again; a key typed before would go elsewhere.
                        harness.wait_for(
                            lambda: program.helper("foreground").decode() == ABOUT,
                            what=f"the about window to have the keyboard back after {entry}",
                            seen=lambda: f"the foreground window "
                            f"{program.helper('foreground').decode()!r}")
                    about.point(SURFACE)
                    self.display.keys(key)
                    harness.wait_for(about.gone, what=f"{key} after {entry} to close the window")
                    if entry == "終了":
                        self.assertEqual(program.wait_exit(30), 0)
                    else:
                        self.assertTrue(program.alive())
                finally:
                    program.close()  # the next row's start must find the tray empty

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
