"""Windows build: the program ends from every state. A second start's refusal box ends with
status 0 when the session ends, as the running program does; 終了 can be chosen while the
folder picker is open, and ends the program with status 0."""
import subprocess
import unittest

import harness
from e2e_case import BUILD, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase
import test_custom_folders
from test_exit import helper


@unittest.skipUnless(BUILD.wine, "the Windows build's session")
class WindowsEndsTest(E2ECase):
    open_picker = test_custom_folders.CustomFoldersTest.open_picker

    def test_the_refusal_box_ends_with_the_session(self):
        program = self.program().start()
        second = subprocess.Popen([str(harness.ROOT / "scripts" / "wine-run"), str(program.exe)],
                                  env=program.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            harness.wait_for(lambda: self.display.visible_windows("ころぽんナビ"), timeout=30,
                             what="the refusal of the second start")
            helper(program, "endsession")
            self.assertEqual(second.wait(30), 0, "the refusal box's status")
            self.assertEqual(program.wait_exit(30), 0, "the running program's status")
        finally:
            harness.end_process(second)

    def test_exit_while_the_picker_is_open(self):
        program = self.program().start()
        picker = self.open_picker(1)
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "終了")
        self.assertEqual(program.wait_exit(30), 0)
        self.assertFalse(self.display.geometry(picker) and
                         self.display.visible_windows(BUILD.picker_title))


if __name__ == "__main__":
    unittest.main()
