"""Exit at any moment: 終了 chosen while a folder command pauses (with and without the about
window open), and the system's own requests to end (SIGTERM on Linux, WM_CLOSE under Wine).
Each ends with status 0, leaves no process behind, and the next start is not refused."""
import os
import signal
import subprocess
import unittest
from pathlib import Path

import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, ICON_CHANGE, SETTINGS_BUTTON, E2ECase
import test_about
import test_custom_folders
from test_about import ABOUT, CLOSE

# Copying on, opening off: the folder command opens nothing (no file manager window comes
# to take the keyboard) and still pauses for a second with the busy image.
COPY_ONLY = {"フォルダ": {"フルパスをコピー": "True", "いつでもフォルダを開く": "False"}}
TRIES = 3


def processes_in(folder):
    """Process ids whose command line names something in `folder` (the Linux program, or
    the Windows one, however Wine spells the path)."""
    found = []
    for proc in Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            cmdline = (proc / "cmdline").read_bytes().decode("utf-8", "replace")
        except OSError:
            continue
        if folder.name in cmdline and "koropon-navi" in cmdline:
            found.append(int(proc.name))
    return found


class ExitTest(E2ECase):
    open_about = test_about.AboutTest.open_about

    def start(self, program):
        program.start()
        self.assertEqual(len(self.display.tray_icons()), 1)
        return program

    def assertEnded(self, program, what):
        try:
            status = program.wait_exit(30)
        except subprocess.TimeoutExpired:
            self.shot(f"exit-timeout-{self._testMethodName}")
            self.fail(f"{what}: the program did not end")
        self.assertEqual(status, 0, f"{what}: exit status {status}\n{program.output()[-2000:]}")
        harness.wait_for(lambda: not processes_in(program.dir), 
                         what=f"every process to end after {what}")
        self.assertFalse(self.display.tray_icons(), f"{what}: the icon stayed")

    def begin_pause(self):
        """Starts a folder command; returns once its busy image shows (its pause runs)."""
        normal = self.icon_shot("normal", settled=True)
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん0")
        harness.wait_for(
            lambda: self.display.changed_pixels(normal, self.icon_shot("busy")) > ICON_CHANGE,
            step=0.02, what="the busy image")

    def icon_halves(self, program):
        """Starts the program, runs one folder command and ends it with 終了; returns
        pictures of the upper half of the icon's busy image and of its normal one after it.
        Each is the shell's drawing of an image it has just been given: the drawing of an
        icon just added can still show, under Wine, a stale copy from before the panel laid
        the icon out, until the icon is next drawn."""
        self.start(program)
        _, _, w, h = self.display.tray_icons()[0]
        normal = self.icon_shot("normal", settled=True)
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん0")
        busy, after = self.wait_busy_cycle(normal)
        halves = [harness.crop(picture, (0, 0, w, h // 2), self.scratch(f"icon-{name}-upper"))
                  for picture, name in ((busy, "busy"), (after, "normal"))]
        self.exit_program(program)
        self.assertEnded(program, "the start that shows the two images")
        return halves

    def exit_in_pause(self, busy, normal):
        """Starts a folder command and chooses 終了 while it pauses: the settings menu's
        last entry, reached with Up. True when the settings menu came within the pause.

        The program shows which: a menu opened during the pause runs its loop inside the
        pause's wait, which cannot end before that menu closes, so the icon keeps the busy
        image for as long as the menu is open. A menu that comes only after the pause (a
        busy machine can bring the click late) finds the normal image back. The menu opens
        at the pointer, in the middle of the icon, and may cover its lower half: the upper
        half is what is compared with `busy` and `normal` (icon_halves)."""
        x, y, w, h = harness.wait_for(self.display.tray_icons, what="a tray icon")[0]
        before = self.popup(FOLDER_BUTTON)
        folder_menu = self.display.screenshot(self.scratch("folder-menu"))
        self.display.keys(*(["Down"] * self.downs(FOLDER_MENU, "ころぽん0")), "Return")
        self.display.click_icon(SETTINGS_BUTTON)
        # The settings menu, not the folder menu still open: unlike both pictures taken
        # before.
        counts = []

        def settings_menu():
            shot = self.display.screenshot(self.scratch("exit-menu"))
            counts.append((self.display.changed_pixels(before, shot),
                           self.display.changed_pixels(folder_menu, shot)))
            return min(counts[-1]) > 2000
        harness.wait_for(settings_menu, step=0.02, what="the settings menu",
                         seen=lambda: "pixels changed from the screen without a menu and "
                         f"from the folder menu: {counts[-1]}")
        BUILD.focus_menu(self.display)
        # A shell that has just been given the normal image draws it a moment later.
        icon = self.display.settled_region_shot(self.scratch("icon-with-menu"),
                                                (x, y, w, h // 2))
        inside = self.display.changed_pixels(busy, icon) < self.display.changed_pixels(normal, icon)
        self.display.keys("Up", "Return", delay=0)
        return inside

    def test_exit_inside_the_pause(self):
        """Three times each, without and with the about window open: every try ends, and
        the next start is not refused (each start counts). A try whose 終了 came after the
        pause is repeated."""
        for with_about in (False, True):
            program = self.program(f"pause-about-{with_about}")
            program.write_ini(COPY_ONLY)
            busy, normal = self.icon_halves(program)
            self.assertGreater(harness.changed_pixels(busy, normal), ICON_CHANGE,
                               "the upper halves of the two images are not told apart")
            inside = 0
            starts = 1
            while inside < TRIES and starts <= 3 * TRIES:
                starts += 1
                what = f"start {starts}{' with the about window' if with_about else ''}"
                with self.subTest(what):
                    self.start(program)
                    about = self.open_about() if with_about else None
                    inside += self.exit_in_pause(busy, normal)
                    if about:
                        harness.wait_for(lambda: not self.display.tray_icons(),
                                         what="the icon to go")
                        # The pause runs out; the window stays and keeps working. Nothing
                        # shows outside when the pause ends (the icon is gone already), so
                        # the program is watched for three times the pause's second.
                        harness.observe(
                            lambda: program.alive() and
                            len(self.display.visible_windows(ABOUT)) == 1, 3,
                            f"{what}: the program and its window after the pause",
                            seen=lambda: f"alive {program.alive()}, about windows "
                            f"{self.display.visible_windows(ABOUT)}")
                        self.shot(f"about-after-exit-in-pause-{starts}")
                        about.click(CLOSE)
                    self.assertEnded(program, what)
                    if about:
                        self.assertTrue(about.gone())
            self.assertEqual(inside, TRIES, "too few tries chose 終了 within the pause")
            self.assertEqual(program.ini_value("データ", "起動回数"), str(starts))

    def test_end_requested_by_the_system(self):
        """SIGTERM (Linux), or WM_CLOSE and the session's end (Windows), to an idle program,
        to one that pauses, and to one with a menu or the folder picker open."""
        program = self.program()
        program.write_ini(COPY_ONLY)
        requests = ["close", "endsession"] if BUILD.wine else ["SIGTERM"]
        for request in requests:
            for state in ("idle", "during the pause", "with a menu open", "with the picker open"):
                what = f"{request} {state}"
                with self.subTest(what):
                    self.start(program)
                    if state == "during the pause":
                        self.begin_pause()
                    elif state == "with a menu open":
                        self.popup(FOLDER_BUTTON)
                    elif state == "with the picker open":
                        test_custom_folders.CustomFoldersTest.open_picker(self, 1)
                    if not BUILD.wine:
                        program.proc.send_signal(signal.SIGTERM)
                    else:
                        helper(program, request)
                    self.assertEnded(program, what)


@unittest.skipIf(BUILD.wine, "the Linux build's start-up")
class ClearStartTest(E2ECase):
    def test_display_that_is_gone(self):
        # A display number no test's server takes (theirs are the lowest free ones), so no
        # other server can come up under the name while this runs.
        name = ":65000"
        self.assertFalse(Path(f"/tmp/.X11-unix/X{name[1:]}").exists())
        program = self.program()
        program.expected_status = 1
        program.env["DISPLAY"] = name
        program.start(wait_icon=False)
        self.assertEqual(program.wait_exit(30), 1)
        lines = program.output().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(name, lines[0])
        self.assertIn("応答しません", lines[0])

    def test_no_display_at_all(self):
        program = self.program()
        program.expected_status = 1
        for variable in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            program.env.pop(variable, None)
        program.start(wait_icon=False)
        self.assertEqual(program.wait_exit(30), 1)
        lines = program.output().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("画面がありません", lines[0])

    def test_lock_outside_an_unusable_runtime_folder(self):
        """A runtime folder that cannot hold the lock (a file where it should be, which
        binds root too): the lock goes to the temporary folder, and still refuses a second
        start there."""
        program = self.program()
        blocker = program.dir / "not-a-folder"
        blocker.write_text("")
        program.env["XDG_RUNTIME_DIR"] = str(blocker / "run")
        program.start()
        self.assertTrue(list((program.dir / "tmp").glob("koropon-navi-*.lock")))
        second = harness.Program(BUILD, program.exe, self.display, program.dir, recorder=False)
        second.env = program.env
        second.start(wait_icon=False)
        windows = harness.wait_for(lambda: self.display.visible_windows("ころぽんナビ"),
                                   timeout=30, what="the refusal")
        self.display.dismiss_message(windows[0], BUILD)
        self.assertEqual(second.wait_exit(30), 0)
        self.assertEqual(len(self.display.tray_icons()), 1)


def helper(program, *args):
    """Runs the Windows helper of the tests beside the program; checks its exit status."""
    done = subprocess.run([str(harness.ROOT / "scripts" / "wine-run"),
                           os.environ["KOROPON_E2E_HELPER"], *args],
                          env=program.env, capture_output=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"the helper {args} ended with {done.returncode}")


if __name__ == "__main__":
    unittest.main()
