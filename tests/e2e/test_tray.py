"""The resident tray shell as a user meets it: the icon, the two menus, exit, the refusal
of a second instance and the launch counter."""
import subprocess
import time
import unittest

import harness
from e2e_case import BUILD, FOLDER_BUTTON, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase
from test_hosts import menu_box


class TrayTest(E2ECase):
    def test_icon_menus_and_exit(self):
        program = self.program()
        BUILD.watch_presses(program)
        program.start()
        self.assertEqual(len(self.display.tray_icons()), 1)
        self.await_launch_count(program, "1")
        if BUILD.wine:
            # The Windows build keeps the settings file in the ANSI code page (Shift_JIS).
            program.ini.read_bytes().decode("cp932")
            self.assertIn("起動回数".encode("cp932"), program.ini.read_bytes())

        for button, name in ((3, "folder-menu"), (1, "settings-menu")):
            with self.subTest(menu=name):
                before = self.popup(button)
                self.shot(name)
                self.display.keys("Escape")
                self.await_screen(before, "after", fewer_than=500, what=f"Esc to close the {name}")
        # A click elsewhere closes a menu too: one that holds the pointer (Wine's may not).
        before = self.popup_holding_pointer(program, 3)
        self.display.click(300, 500)
        self.await_screen(before, "after", fewer_than=500,
                          what="a click elsewhere to close the menu")

        self.exit_program(program)
        harness.wait_for(lambda: not self.display.tray_icons(), what="the icon to go")
        self.assertEqual(program.ini_value("データ", "起動回数"), "1")

        program.start()
        self.await_launch_count(program, "2")

    def popup_holding_pointer(self, program, button, tries=5):
        """Opens a menu from the icon that holds the pointer; returns the screenshot taken
        before it. Under Wine a menu that opened while the press was still held lost the
        pointer to the tray (builds.WindowsBuild.menu_has_pointer): it is closed with Escape
        and opened again, so a click elsewhere reaches a menu that can see it."""
        for _ in range(tries):
            before = self.popup(button)
            try:
                harness.wait_for(lambda: BUILD.menu_has_pointer(program, self.display),
                                 timeout=2, what="the menu to hold the pointer")
                return before
            except TimeoutError:
                self.close_menu(before)
        self.fail(f"the menu never held the pointer in {tries} popups (see {self.shot('no-grab')})")

    def test_second_start_is_refused(self):
        first = self.program().start()
        second = harness.Program(BUILD, first.exe, self.display, first.dir, recorder=False)
        second.env = first.env
        second.start(wait_icon=False)
        windows = harness.wait_for(lambda: self.display.visible_windows("ころぽんナビ"),
                                   timeout=60, what="the refusal message")
        # The message text is drawn inside the box: the screenshot under build/ shows it.
        self.await_launch_count(first, "1")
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
        self.await_launch_count(first, "1")

        # Nine refusals: dismiss each message as it comes.
        def nine_ended():
            for w in self.display.visible_windows("ころぽんナビ"):
                self.display.dismiss_message(w, BUILD)
            return sum(p.poll() is None for p in procs) <= 1
        harness.wait_for(nine_ended, timeout=120, step=0.3, what="nine refused starts to end",
                         seen=lambda: f"{sum(p.poll() is None for p in procs)} still run")
        self.assertEqual(sum(p.poll() is None for p in procs), 1)
        # A refused start ends as the exit command does.
        self.assertEqual([p.returncode for p in procs if p.poll() is not None], [0] * 9)
        self.assertEqual(len(self.display.tray_icons()), 1)
        self.assertEqual(first.ini_value("データ", "起動回数"), "1")


class SecondPressCase(E2ECase):
    """With the tray at one edge of the screen: each menu opens clear of the pointer, and a
    double click or a second press on the icon while a menu is open only closes the menu or
    opens it again: nothing chosen, nothing opened, the settings file as it was."""

    def check_menus_clear_of_the_pointer(self):
        program = self.program()
        BUILD.watch_presses(program)
        program.start()
        x, y, w, h = self.display.tray_icons()[0]
        pointer = (x + w // 2, y + h // 2)
        for button, name in ((FOLDER_BUTTON, "folder-menu"), (SETTINGS_BUTTON, "settings-menu")):
            with self.subTest(menu=name):
                before = self.popup(button)
                shot = self.shot(f"{self.tray_edge}-{name}")
                mx, my, mw, mh = menu_box(before, shot)
                inside = mx <= pointer[0] < mx + mw and my <= pointer[1] < my + mh
                self.assertFalse(inside, f"the {name} at {(mx, my, mw, mh)} covers the pointer "
                                         f"at {pointer} (see {shot})")
                self.assertTrue(0 <= mx and mx + mw <= self.display.width and 0 <= my and
                                my + mh <= self.display.height, f"the {name} leaves the screen")
                if self.tray_edge == "bottom":
                    self.assertLessEqual(my + mh, pointer[1], f"the {name} is not above")
                if self.tray_edge in ("top", "left"):
                    self.assertGreater(my, pointer[1], f"the {name} is not below")
                self.close_menu(before)

        ini = program.ini_text()
        for button in (SETTINGS_BUTTON, FOLDER_BUTTON):
            for gap in (150, 400):
                with self.subTest(button=button, double_click_ms=gap):
                    self.display.park_pointer()
                    before = self.settle("before-double")
                    self.display.run("xdotool", "mousemove", str(pointer[0]), str(pointer[1]))
                    time.sleep(0.15)  # the gesture's own timing: a hand rests before it presses
                    taken = BUILD.presses_taken(program)
                    self.display.run("xdotool", "click", "--repeat", "2", "--delay", str(gap),
                                     str(button))
                    self.await_presses(program, taken, 2)
                    self.shot(f"{self.tray_edge}-double-{button}-{gap}")
                    self.end_menus(before)
                    self.assertNothingDone(program, ini)
            with self.subTest(button=button, press="while open"):
                before = self.popup(button)
                taken = BUILD.presses_taken(program)
                self.display.click(*pointer, button=button)
                self.await_presses(program, taken, 1)
                self.shot(f"{self.tray_edge}-second-press-{button}")
                self.end_menus(before)
                self.assertNothingDone(program, ini)
        self.exit_program(program)
        self.assertEqual(program.wait_exit(30), 0)

    def await_presses(self, program, taken, count):
        """Waits until the program or its tray host has taken in `count` presses more than
        `taken` (an earlier presses_taken), where the build can tell."""
        if taken is None:
            return
        harness.wait_for(lambda: BUILD.presses_taken(program) >= taken + count,
                         what=f"{count} presses on the icon to be taken in",
                         seen=lambda: f"{BUILD.presses_taken(program) - taken} taken")

    def end_menus(self, before):
        """Closes whatever menu the presses left open (a press may open one anew), once the
        screen has stopped changing after them."""
        settled = self.settle("after-presses")
        if self.display.changed_pixels(before, settled) > 2000:
            BUILD.focus_menu(self.display)
            self.close_menu(before)

    def assertNothingDone(self, program, ini):
        self.assertTrue(program.alive(), f"the program ended: {program.output()}")
        self.assertEqual(program.ini_text(), ini)
        self.assertEqual(program.opens(), [])
        self.assertEqual(self.display.visible_windows("ばーじょん"), [])


class SecondPressBottomTest(SecondPressCase):
    tray_edge = "bottom"

    def test_menus_and_second_press__bottom(self):
        self.check_menus_clear_of_the_pointer()


class SecondPressTopTest(SecondPressCase):
    tray_edge = "top"

    def test_menus_and_second_press__top(self):
        self.check_menus_clear_of_the_pointer()


class SecondPressLeftTest(SecondPressCase):
    tray_edge = "left"

    def test_menus_and_second_press__left(self):
        self.check_menus_clear_of_the_pointer()


class SecondPressRightTest(SecondPressCase):
    tray_edge = "right"

    def test_menus_and_second_press__right(self):
        self.check_menus_clear_of_the_pointer()


if __name__ == "__main__":
    unittest.main()
