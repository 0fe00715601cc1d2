"""The Linux build ends from every state: a second start's refusal box on SIGTERM, SIGINT and
SIGHUP; 終了 chosen from the tray while the folder picker is open; 終了 or SIGTERM after a
click on a folder of a share that never answers. Each ends with status 0."""
import os
import signal
import subprocess
import time
import unittest

import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase
import test_custom_folders
from test_custom_folders import PICKER_WINDOW

HUNG_FS = os.environ.get("KOROPON_HUNG_FS")
# Enough for a loaded 2-core machine; the time taken is told in a failure.
END_BUDGET = 20


@unittest.skipIf(BUILD.wine, "the Linux build's end requests")
class EndStatesTest(E2ECase):
    open_picker = test_custom_folders.CustomFoldersTest.open_picker

    def assertEndsWithin(self, program, since, what):
        try:
            status = program.wait_exit(END_BUDGET)
        except subprocess.TimeoutExpired:
            self.shot(f"no-end-{self._testMethodName}")
            self.fail(f"{what}: the program did not end within {END_BUDGET} s")
        took = time.monotonic() - since
        print(f"{what}: ended after {took:.2f} s")
        self.assertEqual(status, 0, f"{what}: exit status {status}\n{program.output()[-1500:]}")
        return took

    def test_refusal_box_ends_on_the_end_signals(self):
        first = self.program().start()
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                second = harness.Program(BUILD, first.exe, self.display, first.dir,
                                         recorder=False)
                second.env = first.env
                self.addCleanup(second.close)
                second.start(wait_icon=False)
                harness.wait_for(lambda: self.display.visible_windows("ころぽんナビ"),
                                 timeout=30, what="the refusal box")
                self.shot(f"refusal-box-before-{sig.name}")
                asked = time.monotonic()
                second.proc.send_signal(sig)
                self.assertEndsWithin(second, asked, f"the refusal box on {sig.name}")
                harness.wait_for(lambda: not self.display.visible_windows("ころぽんナビ"),
                                 what="the refusal box to go")
        # The first instance never noticed.
        self.assertTrue(first.alive())
        self.assertEqual(len(self.display.tray_icons()), 1)

    def test_exit_chosen_while_the_picker_is_open(self):
        program = self.program()
        program.write_ini({"フォルダ": {"カスタム1": str(program.dir)}})
        program.start()
        # The launch is counted a moment after the icon shows; exit must write nothing more.
        self.await_launch_count(program, "1")
        before = program.ini_text()
        self.open_picker(1)
        self.shot("picker-open-settings-menu-reachable")
        # The tray's menus open beside the picker, and 終了 in it ends the program.
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "終了", name="exit-menu-beside-the-picker")
        chosen = time.monotonic()
        self.assertEndsWithin(program, chosen, "終了 while the picker is open")
        self.assertFalse(self.display.visible_windows(PICKER_WINDOW), "the picker stayed")
        self.assertEqual(program.ini_text(), before)

    @unittest.skipUnless(HUNG_FS and os.path.exists("/dev/fuse"), "needs FUSE (fuse3)")
    def test_end_after_a_click_on_a_share_that_never_answers(self):
        for how, name in (("終了", "exit"), ("SIGTERM", "sigterm")):
            with self.subTest(how=how):
                # (An ASCII folder name: the private bus's address is made from it.)
                program = self.program(f"hung-{name}")
                unmount = harness.mount_hung_file_system(self, program.dir / "nas")
                program.write_ini({"フォルダ": {"カスタム1": str(program.dir / "nas" / "共有")}})
                program.start()
                self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん8")
                # The folder check asks in a child process, which the share now holds.
                harness.wait_for(lambda: harness.children(program.proc.pid), 
                                 what="the folder check waiting on the share")
                if how == "終了":
                    self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "終了")
                asked = time.monotonic()
                if how == "SIGTERM":
                    program.proc.send_signal(signal.SIGTERM)
                # Ended while the share still holds the check.
                self.assertEndsWithin(program, asked, f"{how} while a share hangs")
                self.assertTrue(processes_of(program.dir), "the check was not held by the share")
                # The share gone, nothing of the program is left.
                unmount()
                harness.wait_for(lambda: not processes_of(program.dir), 
                                 what="the folder check to end with the share")


def processes_of(folder):
    """Processes of the program copy in `folder` (its own, and its children)."""
    return [p for p, cmdline, _ in harness.processes() if str(folder) in cmdline and
            "koropon-navi" in cmdline]


if __name__ == "__main__":
    unittest.main()
