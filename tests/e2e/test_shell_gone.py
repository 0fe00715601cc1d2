"""Windows build: the program outlives Wine's shell (explorer.exe /desktop, which hosts the
notification area and, under Wine, the desktop itself). Whether the shell ends after the
last window it showed closes or is killed, the program goes on answering: a /folders start
hands its request over, a second plain start shows its refusal, and WM_CLOSE and the
session's end end it with status 0. A shell that says TaskbarCreated gets the icon back, each
time it says it."""
import os
import signal
import subprocess
import time
import unittest

import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, E2ECase
from test_exit import helper

# A start that hands over its request or shows its refusal does so within a second on an
# idle machine; this is the budget for a loaded one.
ANSWER_BUDGET = 20


def shell_processes(env):
    """Process ids of Wine's shell in the display's own prefix."""
    prefix = env["KOROPON_WINEPREFIX"].encode()
    found = []
    out = subprocess.run(["pgrep", "-f", r"explorer\.exe /desktop"], capture_output=True,
                         text=True).stdout
    for pid in map(int, out.split()):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if prefix in environ.read():
                    found.append(pid)
        except OSError:
            pass
    return found


@unittest.skipUnless(BUILD.wine, "Wine's shell")
class ShellGoneTest(E2ECase):
    def run_start(self, program, *args):
        """Starts the program once more with `args`; returns its exit status and what it
        and Wine said."""
        began = time.monotonic()
        # Wine's own errors too, so that a start Wine ends says why.
        env = dict(program.env, WINEDEBUG=program.env.get("WINEDEBUG", "-all") + ",err+all")
        done = subprocess.run([str(harness.ROOT / "scripts" / "wine-run"), str(program.exe),
                               *args], env=env, capture_output=True, timeout=ANSWER_BUDGET)
        said = (done.stdout + done.stderr).decode("utf-8", "replace")
        return done.returncode, f"after {time.monotonic() - began:.1f} s: {said[-3000:]}"

    def kill_shell(self, program):
        shells = harness.wait_for(lambda: shell_processes(program.env), what="Wine's shell")
        for pid in shells:
            os.kill(pid, signal.SIGKILL)
        harness.wait_for(lambda: not shell_processes(program.env), what="the shell to end")

    def assertAnswers(self, program, what):
        """A /folders start hands its request over: it ends with 0 and the running
        program pops the folder menu, at the pointer."""
        self.display.park_pointer()
        before = self.settle("before-folders")
        status, said = self.run_start(program, "/folders")
        self.assertEqual(status, 0, f"/folders {what}, {said}")
        self.assertTrue(program.alive(), f"the program ended {what}")
        self.await_screen(before, "folders-menu", more_than=2000,
                          what=f"the folder menu of /folders {what}")
        self.shot(f"folders-{self._testMethodName}")
        BUILD.focus_menu(self.display)
        self.close_menu(before)

    def test_ends_on_request_after_the_shell_was_killed(self):
        for request in ("close", "endsession"):
            with self.subTest(request=request):
                program = self.program(f"killed-{request}").start()
                self.kill_shell(program)
                self.assertAnswers(program, "after the shell was killed")
                helper(program, request)
                self.assertEqual(program.wait_exit(ANSWER_BUDGET), 0)
                program.close()

    def test_refuses_a_second_start_after_the_shell_was_killed(self):
        program = self.program().start()
        self.kill_shell(program)
        second = subprocess.Popen([str(harness.ROOT / "scripts" / "wine-run"), str(program.exe)],
                                  env=program.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            box = harness.wait_for(lambda: self.display.visible_windows("ころぽんナビ"),
                                   timeout=ANSWER_BUDGET, what="the refusal of a second start")
            self.shot("refusal-after-the-shell-was-killed")
            self.display.dismiss_message(box[0], BUILD)
            self.assertEqual(second.wait(ANSWER_BUDGET), 0)
        finally:
            harness.end_process(second)
        self.assertTrue(program.alive())

    def tray_shot(self, name):
        """A picture of trayer's panel, where the icon docks, beside the other screenshots."""
        panel = harness.wait_for(self.display.panel, what="trayer's panel")
        return self.display.region_shot(self.out / f"{BUILD}-{name}.png", panel)

    def test_the_icon_comes_back_on_taskbar_created(self):
        """Wine's shell does not broadcast TaskbarCreated when it starts, as Explorer does: a
        side program plays the new shell, which holds none of the icons, and then says it.
        The program adds its icon again, each time."""
        program = self.program().start()
        for turn in range(3):
            with self.subTest(turn=turn):
                self.tray_shot(f"taskbar-created-{turn}-before")
                helper(program, "forget-icon")
                harness.wait_for(lambda: not self.display.tray_icons(),
                                 what="the icon to leave the tray")
                self.tray_shot(f"taskbar-created-{turn}-forgotten")
                helper(program, "taskbar-created")
                harness.wait_for(self.display.tray_icons,
                                 what=f"the icon after TaskbarCreated {turn + 1}")
                self.tray_shot(f"taskbar-created-{turn}-after")
                self.assertEqual(len(self.display.tray_icons()), 1)
        # The icon added again is the program's: its menu opens from it.
        self.assertAnswers(program, "after TaskbarCreated")
        helper(program, "close")
        self.assertEqual(program.wait_exit(ANSWER_BUDGET), 0)

    def test_folder_window_closed_and_the_shell_gone(self):
        """The case users meet: a folder opened from the menu in Wine's file manager, that
        window closed, and the shell ending a few seconds later, by itself or not; the
        program then still answers, and its icon is in the tray while a shell runs."""
        program = self.program().start()
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん0")
        leaf = BUILD.windows_folder.rpartition("\\")[2]
        window = harness.wait_for(lambda: self.display.visible_windows(leaf), timeout=30,
                                  what="Wine's explorer window")[0]
        x, y, w, _ = self.display.geometry(window)
        self.display.click(x + w // 2, y + 10)
        self.display.keys("alt+F4")
        harness.wait_for(lambda: not self.display.visible_windows(leaf), what="it to close")
        # Wine's shell ends about five seconds after its last window, or stays; either way
        # the program must answer through it.
        shells = shell_processes(program.env)
        try:
            harness.wait_for(lambda: shell_processes(program.env) != shells, timeout=10,
                             what="the shell to end")
        except TimeoutError:
            pass
        self.assertAnswers(program, "after the file manager's window closed")
        if shell_processes(program.env):
            harness.wait_for(self.display.tray_icons, what="the icon while a shell runs")
        self.shot("after-the-file-manager-closed")
        helper(program, "close")
        self.assertEqual(program.wait_exit(ANSWER_BUDGET), 0)


if __name__ == "__main__":
    unittest.main()
