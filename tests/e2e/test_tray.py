"""The resident tray shell as a user meets it: the icon, the two menus, exit, the refusal
of a second instance and the launch counter."""
import subprocess
import time
import unittest

import harness
from e2e_case import BUILD, SETTINGS_MENU, E2ECase


class TrayTest(E2ECase):
    def test_icon_menus_and_exit(self):
        program = self.program().start()
        self.assertEqual(len(self.display.tray_icons()), 1)
        self.assertEqual(program.ini_value("データ", "起動回数"), "1")
        if BUILD.wine:
            # The Windows build keeps the settings file in the ANSI code page (Shift_JIS).
            program.ini.read_bytes().decode("cp932")
            self.assertIn("起動回数".encode("cp932"), program.ini.read_bytes())

        for button, name in ((3, "folder-menu"), (1, "settings-menu")):
            with self.subTest(menu=name):
                before = self.popup(button)
                self.shot(name)
                self.display.keys("Escape")
                harness.wait_for(lambda: self.display.changed_pixels(before, self.shot("after")) < 500,
                                 what=f"Esc to close the {name}")
        # A click elsewhere closes a menu too.
        before = self.popup(3)
        self.display.click(300, 500)
        harness.wait_for(lambda: self.display.changed_pixels(before, self.shot("after")) < 500,
                         what="a click elsewhere to close the menu")

        self.exit_program(program)
        harness.wait_for(lambda: not self.display.tray_icons(), what="the icon to go")
        self.assertEqual(program.ini_value("データ", "起動回数"), "1")

        program.start()
        self.assertEqual(program.ini_value("データ", "起動回数"), "2")

    def test_second_start_is_refused(self):
        first = self.program().start()
        second = harness.Program(BUILD, first.exe, self.display, first.dir, recorder=False)
        second.env = first.env
        second.start(wait_icon=False)
        windows = harness.wait_for(lambda: self.display.visible_windows("ころぽんナビ"),
                                   timeout=60, what="the refusal message")
        # The message text is drawn inside the box: the screenshot under build/ shows it.
        self.shot("refusal")
        self.display.dismiss_message(windows[0], BUILD)
        self.assertEqual(second.wait_exit(30), 0)
        self.assertEqual(len(self.display.tray_icons()), 1)
        self.assertEqual(first.ini_value("データ", "起動回数"), "1")
        self.assertIsNone(first.proc.poll())

    def test_ten_starts_at_once_leave_one_instance(self):
        first = self.program()
        procs = [subprocess.Popen(first.command(), env=first.env, cwd=first.dir,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                 for _ in range(10)]
        self.addCleanup(lambda: [p.kill() for p in procs if p.poll() is None])
        harness.wait_for(lambda: self.display.tray_icons(), timeout=60, what="a tray icon")
        # Nine refusals: dismiss each message as it comes.
        deadline = time.monotonic() + 90
        while sum(p.poll() is None for p in procs) > 1 and time.monotonic() < deadline:
            for w in self.display.visible_windows("ころぽんナビ"):
                self.display.dismiss_message(w, BUILD)
            time.sleep(0.3)
        self.assertEqual(sum(p.poll() is None for p in procs), 1)
        self.assertEqual(len(self.display.tray_icons()), 1)
        self.assertEqual(first.ini_value("データ", "起動回数"), "1")


if __name__ == "__main__":
    unittest.main()
