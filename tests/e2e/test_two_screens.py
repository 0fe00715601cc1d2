"""Menus on a desktop of two screens side by side: with the icon where the screens meet, or
on the second screen, each menu opens whole inside the screen under the pointer, never
across the seam, and never under the pointer."""
import unittest

import harness
from e2e_case import FOLDER_BUTTON, SETTINGS_BUTTON, E2ECase
from test_hosts import menu_box

WIDTH, HEIGHT = 1280, 800
SCREENS = [(0, 0, WIDTH, HEIGHT), (WIDTH, 0, WIDTH, HEIGHT)]
# How near the seam an icon "at the seam" is: within a menu's half width, so that a menu
# centred on the pointer would reach into the other screen.
NEAR_SEAM = 48


def screen_at(point):
    x, y = point
    for i, (sx, sy, sw, sh) in enumerate(SCREENS):
        if sx <= x < sx + sw and sy <= y < sy + sh:
            return i
    raise AssertionError(f"{point} is on no screen")


class TwoScreensCase(E2ECase):
    """The tray's panel at `tray_edge` of screen `screen`, at its end `align`; the icon then
    shows `at_seam` or not."""

    align, screen, at_seam = "right", 1, False

    def make_display(self):
        return harness.Display(width=2 * WIDTH, height=HEIGHT, edge=self.tray_edge,
                               align=self.align, monitors=SCREENS, monitor=self.screen)

    def check_menus_inside_the_screen(self):
        program = self.program().start()
        x, y, w, h = self.display.tray_icons()[0]
        pointer = (x + w // 2, y + h // 2)
        self.assertEqual(screen_at(pointer), self.screen, f"the icon at {(x, y, w, h)}")
        if self.at_seam:
            self.assertLess(abs(pointer[0] - WIDTH), NEAR_SEAM, f"the icon at {(x, y, w, h)}")
        sx, sy, sw, sh = SCREENS[self.screen]
        for button, name in ((FOLDER_BUTTON, "folder-menu"), (SETTINGS_BUTTON, "settings-menu")):
            with self.subTest(menu=name):
                before = self.popup(button)
                shot = self.shot(f"two-screens-{self.place}-{name}")
                mx, my, mw, mh = menu_box(before, shot)
                where = f"the {name} at {(mx, my, mw, mh)}, the pointer at {pointer} (see {shot})"
                self.assertTrue(sx <= mx and mx + mw <= sx + sw and sy <= my and
                                my + mh <= sy + sh, f"{where} leaves screen {self.screen}")
                self.assertFalse(mx <= pointer[0] < mx + mw and my <= pointer[1] < my + mh,
                                 f"{where} covers the pointer")
                if self.tray_edge == "top":
                    self.assertGreater(my, pointer[1], f"{where} is not below the pointer")
                else:
                    self.assertLessEqual(my + mh, pointer[1], f"{where} is not above the pointer")
                self.close_menu(before)
        self.exit_program(program)
        self.assertEqual(program.wait_exit(30), 0, program.output())


class SeamFirstScreenTest(TwoScreensCase):
    # The panel at the first screen's right end: its icon is the last before the seam.
    tray_edge, place = "top", "seam-first"
    align, screen, at_seam = "right", 0, True

    def test_menus_at_the_seam_on_the_first_screen(self):
        self.check_menus_inside_the_screen()


class SeamSecondScreenTest(TwoScreensCase):
    # The panel at the second screen's left end, at the bottom: its icon is the first after
    # the seam.
    tray_edge, place = "bottom", "seam-second"
    align, screen, at_seam = "left", 1, True

    def test_menus_at_the_seam_on_the_second_screen(self):
        self.check_menus_inside_the_screen()


class SecondScreenCornerTest(TwoScreensCase):
    # The panel at the second screen's far right end.
    tray_edge, place = "top", "second-corner"
    align, screen, at_seam = "right", 1, False

    def test_menus_in_the_second_screen_corner(self):
        self.check_menus_inside_the_screen()


if __name__ == "__main__":
    unittest.main()
