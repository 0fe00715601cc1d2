"""Menus on demand: `--folders` and `--settings` (and `/folders`, `/settings` on Windows) pop
either menu of the running program at the pointer, start the program when none runs, and
anything else is refused with the usage, touching nothing."""
import shutil
import subprocess
import time
import unittest

import harness
from e2e_case import (BUILD, EXE, FOLDER_BUTTON, FOLDER_MENU, SETTINGS_BUTTON, E2ECase,
                      changed_box)

FOLDERS = BUILD.folders_switch
SETTINGS = "--settings"
USAGE = "使い方: koropon-navi [--folders | --settings | --autostart | --help | --version]"
SYSTEM_FOLDER = BUILD.system_folder
MENU_PIXELS = 2000  # a menu changes far more pixels than a tooltip or a cursor
PANEL_ROWS = 40  # trayer's panel at the top, 32 px high
MENU_SERVICE = "io.github.koropon_navi"  # the running program's name on the session bus


class OnDemandTest(E2ECase):
    def run_command(self, program, *args, env=None, timeout=60):
        """Runs the program with `args` to its end; its status and output."""
        return subprocess.run(harness.Program.command(program) + list(args),
                              env=env or program.env, cwd=program.dir, capture_output=True,
                              timeout=timeout)

    def start_with(self, program, *args, wait_icon=True):
        """Starts the program with a command line, as the harness starts it without one."""
        base = harness.Program.command(program)
        program.command = lambda: base + list(args)
        try:
            return program.start(wait_icon=wait_icon)
        finally:
            del program.command

    def point_at_icon(self):
        """Rests the pointer on the icon, where a tray click would be: a requested menu then
        opens where the tray's does."""
        x, y, w, h = harness.wait_for(self.display.tray_icons, what="a tray icon")[0]
        self.display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))
        time.sleep(0.1)  # the gesture's own timing: the hand comes to rest on the icon

    def await_menu(self, before, name):
        self.await_screen(before, name, more_than=MENU_PIXELS, what=f"a menu ({name})")
        BUILD.focus_menu(self.display)
        return self.settle(name)

    def requested_menu(self, program, flag, name):
        """Pops a menu with the command line: the screenshot with it, and the one before."""
        self.display.park_pointer()
        before = self.settle(f"{name}-before")
        self.point_at_icon()
        done = self.run_command(program, flag)
        self.assertEqual(done.returncode, 0, done.stderr)
        if not BUILD.wine:
            self.assertEqual(done.stderr, b"")  # under Wine, Wine's own notes go there
        self.await_menu(before, name)
        return before, self.shot(name)

    def same_menu(self, tray_shot, tray_rect, shot, what):
        """The requested menu is the tray's: same place, same size, same pixels."""
        here = harness.crop(shot, tray_rect, self.scratch(f"{what}-request-crop"))
        there = harness.crop(tray_shot, tray_rect, self.scratch(f"{what}-tray-crop"))
        self.assertLess(harness.changed_pixels(here, there), 300,
                        f"the requested {what} menu differs from the tray's")

    def assertNoRefusal(self):
        self.assertEqual(self.display.visible_windows("ころぽんナビ"), [])

    # --- a running instance ----------------------------------------------------------------
    def test_each_request_pops_its_menu_and_an_entry_acts(self):
        program = self.program().start()
        ini = program.ini.read_bytes()
        menus = {}
        for flag, button, what in ((FOLDERS, FOLDER_BUTTON, "folder"),
                                   (SETTINGS, SETTINGS_BUTTON, "settings")):
            with self.subTest(menu=what):
                tray_shot, rect = self.menu_shot(button, f"on-demand-tray-{what}")
                before, shot = self.requested_menu(program, flag, f"on-demand-{what}")
                harness.crop(shot, changed_box(before, shot),
                             self.out / f"{BUILD}-on-demand-{what}-menu.png")
                self.same_menu(tray_shot, rect, shot, what)
                menus[what] = rect
                self.assertNoRefusal()
                self.close_menu(before)
        # Each request popped its own menu, not the other one.
        self.assertGreater(menus["folder"][3], menus["settings"][3] * 1.3)

        # A click elsewhere closes a requested menu, as it closes the tray's.
        before, _ = self.requested_menu(program, SETTINGS, "on-demand-click-away")
        self.display.click(300, 500)
        self.await_screen(before, "click-away", fewer_than=500,
                          what="a click elsewhere to close the menu")

        # An entry chosen in a requested menu runs its command: Systemフォルダ opens.
        self.requested_menu(program, FOLDERS, "on-demand-choose")
        since = program.opens()
        self.display.keys(*(["Down"] * self.downs(FOLDER_MENU, "ころぽん1")), "Return")
        self.assertOpens(program, self.expected_open("default", SYSTEM_FOLDER), since=since)
        self.display.park_pointer()
        # Requests count nothing and write nothing.
        self.assertEqual(program.ini.read_bytes(), ini)
        self.assertTrue(program.alive())

    def test_ten_requests_at_once_leave_one_menu(self):
        program = self.program().start()
        tray_shot, rect = self.menu_shot(FOLDER_BUTTON, "on-demand-ten-tray")
        ini = program.ini.read_bytes()
        self.display.park_pointer()
        before = self.settle("ten-before")
        self.point_at_icon()
        procs = self.ten_requests(program, FOLDERS)
        statuses = [p.wait(120) for p in procs]
        self.assertEqual(statuses, [0] * 10, self.request_outputs(program, procs))
        shot = self.await_menu(before, "ten")
        self.shot("on-demand-ten")
        # One menu where the tray's is, and nothing else on the screen changed.
        self.same_menu(tray_shot, rect, shot, "folder")
        self.assertEqual(changed_box(before, shot), changed_box(before, tray_shot))
        # Closed once, it stays closed: no request was queued behind it. A request made now
        # is handled after any queued one, which would pop its folder menu first: the menu
        # that comes is this request's settings menu, and once it is closed the screen is
        # as before.
        self.close_menu(before)
        later, shot = self.requested_menu(program, SETTINGS, "on-demand-ten-later")
        self.assertLess(changed_box(later, shot)[3] * 1.3, rect[3],
                        "the menu after the ten requests is not the settings menu alone")
        self.close_menu(before)
        self.assertLess(self.display.changed_pixels(before, self.shot("on-demand-ten-after")), 500)
        self.assertNoRefusal()
        self.assertEqual(program.ini.read_bytes(), ini)
        self.assertEqual(len(self.display.tray_icons()), 1)

    # --- no instance ------------------------------------------------------------------------
    def started_menu(self, before, name):
        """Awaits the menu that a start given a request pops at the parked pointer (bottom
        left, below the panel) and closes it with a click elsewhere; its size."""
        self.display.park_pointer()
        shot = self.await_menu(before, name)
        self.shot(name)
        # The icon docking at the top changes the panel too: only the rows below it count.
        height = self.display.height - PANEL_ROWS
        below = [harness.crop(p, (0, PANEL_ROWS, self.display.width, height),
                              self.scratch(f"{name}-below-{i}")) for i, p in enumerate((before, shot))]
        _, _, w, h = changed_box(*below)
        self.display.click(600, 300)
        self.display.park_pointer()
        return w, h

    def requested_size(self, program, flag, name):
        """The size of the menu a request to the running program pops at the parked pointer,
        where a start's menu opened."""
        self.display.park_pointer()
        before = self.settle(f"{name}-before")
        done = self.run_command(program, flag)
        self.assertEqual(done.returncode, 0)
        return self.started_menu(before, name)

    def test_without_an_instance_the_request_starts_the_program(self):
        for flag, what in ((SETTINGS, "settings"), (FOLDERS, "folder")):
            with self.subTest(menu=what):
                program = self.program(f"start-{what}")
                try:
                    self.display.park_pointer()
                    before = self.settle(f"start-{what}-before")
                    self.start_with(program, flag)
                    size = self.started_menu(before, f"on-demand-start-{what}")
                    self.assertEqual(program.ini_value("データ", "起動回数"), "1")
                    self.assertTrue(program.alive())
                    # The menu it popped is the one asked for, as a request pops it now. (Wine's
                    # tray, under load, at times leaves the icon of a start that popped a menu
                    # at once unpainted and deaf to clicks; the tray is not what this checks.)
                    self.assertEqual(size, self.requested_size(program, flag,
                                                               f"on-demand-start-{what}-again"))
                    self.assertEqual(program.ini_value("データ", "起動回数"), "1")
                finally:
                    program.close()

    def ten_requests(self, program, flag):
        """Ten starts with `flag` at once; each one's output goes to a file of its own."""
        procs = []
        env = dict(program.env)
        if BUILD.wine:
            # Wine's own errors too, so that a start Wine ends says why in its output.
            env["WINEDEBUG"] = env.get("WINEDEBUG", "-all") + ",err+all,warn+seh,warn+process"
        for i in range(10):
            with open(program.dir / f"request-{i}.log", "wb") as out:
                procs.append(subprocess.Popen(harness.Program.command(program) + [flag],
                                              env=env, cwd=program.dir, stdout=out,
                                              stderr=subprocess.STDOUT))
        self.addCleanup(lambda: [harness.end_process(p) for p in procs])
        return procs

    def request_outputs(self, program, procs):
        """Each request's status and the end of its output, for a failure's message."""
        return "\n".join(f"request {i}: status {p.poll()}: " + (
            program.dir / f"request-{i}.log").read_bytes().decode("utf-8", "replace")[-800:]
            for i, p in enumerate(procs))

    def test_ten_requests_without_an_instance_start_it_once(self):
        program = self.program()
        self.display.park_pointer()
        before = self.settle("ten-starts-before")
        procs = self.ten_requests(program, SETTINGS)
        harness.wait_for(lambda: sum(p.poll() is None for p in procs) <= 1, timeout=120,
                         what="nine requests to end")
        self.assertEqual([p.poll() for p in procs if p.poll() is not None], [0] * 9,
                         self.request_outputs(program, procs))
        size = self.started_menu(before, "on-demand-ten-starts")
        self.assertNoRefusal()
        self.assertEqual(len(self.display.tray_icons()), 1)
        self.assertEqual(program.ini_value("データ", "起動回数"), "1")
        self.assertEqual(size, self.requested_size(program, SETTINGS, "on-demand-ten-starts-again"))

    @unittest.skipIf(BUILD.wine, "the Linux build waits for a tray that comes late")
    def test_a_request_start_waits_for_the_tray_to_pop_its_menu(self):
        import hosts
        workdir = harness.temp_workdir(BUILD, "late-tray")
        self.addCleanup(shutil.rmtree, workdir, True)
        host = hosts.TrayerHost(workdir / "host")
        self.addCleanup(host.close)
        program = harness.Program(BUILD, EXE, host.display, workdir / "program")
        self.addCleanup(program.close)
        program.env.update(host.program_env())
        host.display.park_pointer()
        empty = host.display.screenshot(self.scratch("late-empty"))
        self.start_with(program, SETTINGS, wait_icon=False)
        # No tray, no menu: the program waits for one. It serves requests on the bus from the
        # moment it has kept the menu for the tray; from then on it looks for a tray on a
        # timer of its own, and no look that finds none shows outside, so the absence of a
        # menu is watched for a while (a few dozen of its looks).
        harness.wait_for(lambda: host.session.has_name(MENU_SERVICE) or not program.alive(),
                         what=f"{MENU_SERVICE} on the bus")
        late = self.scratch("late-waiting")
        harness.observe(lambda: program.alive() and host.display.changed_pixels(
            empty, host.display.screenshot(late)) == 0, 3, "no menu and no end without a tray",
            seen=lambda: f"alive {program.alive()}, {host.display.changed_pixels(empty, late)} "
            f"pixels changed: {program.output()[-500:]}")
        host.start()
        harness.wait_for(lambda: host.display.changed_pixels(empty, host.display.screenshot(
            self.scratch("late-menu"))) > MENU_PIXELS + 1000, timeout=30,
            what="the menu once the icon docked")
        host.display.screenshot(self.out / f"{BUILD}-on-demand-late-tray.png")
        self.assertEqual(len(host.display.tray_icons()), 1)
        self.assertEqual(program.ini_value("データ", "起動回数"), "1")

    # --- refused command lines --------------------------------------------------------------
    def test_unknown_arguments_touch_nothing(self):
        program = self.program()
        program.write_ini({"フォルダ": {"カスタム1": program.native(program.dir),
                                      "フルパスをコピー": "True"},
                           "データ": {"起動回数": "41"}})
        ini = program.ini.read_bytes()
        rows = [["--bogus"], [FOLDERS, SETTINGS], [SETTINGS, "extra"]]
        rows += [["/folders"]] if not BUILD.wine else [["--folders=1"]]
        for args in rows:
            with self.subTest(args=args):
                if not BUILD.wine:
                    done = self.run_command(program, *args)
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(done.stderr.decode(), USAGE + "\n")
                else:
                    proc = subprocess.Popen(harness.Program.command(program) + args,
                                            env=program.env, cwd=program.dir,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    self.addCleanup(harness.end_process, proc)
                    box = harness.wait_for(lambda: self.display.visible_windows("ころぽんナビ"),
                                           timeout=60, what="the usage message")
                    self.shot("on-demand-usage")
                    self.display.dismiss_message(box[0], BUILD)
                    self.assertEqual(proc.wait(30), 2)
                self.assertEqual(program.ini.read_bytes(), ini)
                self.assertEqual(self.display.tray_icons(), [])

    def test_help_and_version_answer_without_a_start(self):
        """--help and --version answer (Windows: in a box) with status 0 and touch nothing."""
        program = self.program()
        rows = [("--help", "使い方: koropon-navi "), ("--version", "koropon-navi 1.")]
        if BUILD.wine:
            rows = [("/?", None), ("--version", None)]
        for arg, starts in rows:
            with self.subTest(arg=arg):
                if not BUILD.wine:
                    done = self.run_command(program, arg)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertTrue(done.stdout.decode().startswith(starts), done.stdout)
                    self.assertEqual(done.stderr, b"")
                else:
                    proc = subprocess.Popen(harness.Program.command(program) + [arg],
                                            env=program.env, cwd=program.dir,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    self.addCleanup(harness.end_process, proc)
                    box = harness.wait_for(lambda: self.display.visible_windows("ころぽんナビ"),
                                           timeout=60, what=f"the answer to {arg}")
                    self.shot(f"on-demand-answer-{arg.strip('/-?') or 'help'}")
                    self.display.dismiss_message(box[0], BUILD)
                    self.assertEqual(proc.wait(30), 0)
                self.assertFalse(program.ini.exists())
                self.assertEqual(self.display.tray_icons(), [])

    @unittest.skipIf(BUILD.wine, "Wayland is a Linux session")
    def test_no_compositor_is_said_in_japanese(self):
        # A Wayland session whose compositor does not answer: no way to show a menu. (With
        # one, the menu comes in the program's own window: test_hosts on sway.)
        program = self.program()
        env = dict(program.env, WAYLAND_DISPLAY="wayland-koropon-test", QT_QPA_PLATFORM="wayland")
        env.pop("DISPLAY", None)
        for flag in (FOLDERS, SETTINGS):
            with self.subTest(flag=flag):
                done = self.run_command(program, flag, env=env)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.decode(),
                                 "koropon-navi: Wayland の画面 wayland-koropon-test に接続できません。"
                                 "コンポジターは動いていますか？\n")
                self.assertFalse(program.ini.exists())


if __name__ == "__main__":
    unittest.main()
