"""The settings menu's own commands as a user meets them: choosing a custom folder in the
system's folder picker, cancelling it, the three option marks and their restore at the next
start."""
import sys
import time
import unittest

import harness
from e2e_case import (BUILD, FOLDER_BUTTON, FOLDER_MENU, OPTION_KEYS, SETTINGS_BUTTON,
                      SETTINGS_MENU, E2ECase)

# The picker's window: Qt's dialog carries the prompt as its title; the shell's dialog has
# a title of its own and shows the prompt inside.
PICKER_WINDOW = BUILD.picker_title
# Wine's tree view forgets the letters typed for its search after a short pause; this is
# longer.
SEARCH_PAUSE = 1.0


class CustomFoldersTest(E2ECase):
    # --- the picker ----------------------------------------------------------------------
    def open_picker(self, n):
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, f"設定{n - 1}")
        window = harness.wait_for(lambda: self.display.visible_windows(PICKER_WINDOW),
                                  timeout=30, what="the folder picker")[0]
        self.settle("picker")
        if BUILD.wine:
            BUILD.focus_picker(self.display, window)
        return window

    def type_into_picker(self, window, folder):
        """Types the folder's path into the picker.

        Qt's dialog has an edit field that takes the whole path. Wine's dialog shows no edit
        field (it leaves the edit-box flag out), so the path is typed into its tree view,
        one folder name at a time, each found by the tree's type-ahead search and opened
        with Right. Wine's search takes only the letters of the keyboard, so a Japanese
        name must be the last one and the only folder in its parent: Right reaches it."""
        if not BUILD.wine:
            self.display.type_text(str(folder))
            return
        tree = self.display.geometry(window)

        def step(what, act):
            """Each step moves the tree's selection or opens a folder. A folder with many
            entries (/tmp, beside other tests) opens slowly on a loaded machine, and letters
            typed before it has are searched in the wrong folder: the tree is awaited
            changing and then standing still."""
            before = self.display.region_shot(self.scratch("picker-tree-before"), tree)
            act()
            changes = []

            def changed():
                changes.append(harness.changed_pixels(before, self.display.region_shot(
                    self.scratch("picker-tree-now"), tree)))
                return changes[-1] > 0
            harness.wait_for(changed, what=f"the picker's tree to take {what}",
                             seen=lambda: "no change")
            self.display.settled_region_shot(self.scratch("picker-tree"), tree)

        # The desktop, then "/", opened.
        step("Home Down Right", lambda: self.display.keys("Home", "Down", "Right"))
        parts = folder.parts[1:]
        for i, part in enumerate(parts):
            last = i == len(parts) - 1
            if not part.isascii():
                self.assertTrue(last and [p.name for p in folder.parent.iterdir()] == [part],
                                f"{folder}: the tree can only reach {part} as an only child")
                step(f"Right to {part}", lambda: self.display.keys("Right"))
                continue
            # The tree's search takes letters typed within a moment of each other as one
            # name; this pause outlasts that moment on the tree's own clock, which runs on
            # however slow the machine: it is a typist's pause, not a wait for the tree.
            time.sleep(SEARCH_PAUSE)
            step(f"the letters {part!r}", lambda: self.display.type_text(part))
            if not last:
                step(f"Right into {part}", lambda: self.display.keys("Right"))

    # The picks made, and those whose keys had to be typed once more (told at the end).
    picks = 0
    retyped = 0

    @classmethod
    def tearDownClass(cls):
        if cls.picks:
            print(f"\npick: {cls.retyped} of {cls.picks} picks typed once more", file=sys.stderr)

    def pick(self, program, n, folder, name=None):
        self.pick_once(program, n, folder, name)
        CustomFoldersTest.picks += 1
        # Wine's tree search now and then loses the letters typed while a crowded folder
        # opens on a loaded machine, and another folder is chosen: the keys are typed once
        # more, and that is told. What the program stores is still checked by the caller.
        wanted = program.native(folder)
        got = program.ini_value("フォルダ", f"カスタム{n}")
        if BUILD.wine and got != wanted:
            CustomFoldersTest.retyped += 1
            print(f"\npick: カスタム{n} is {got!r} after the first try, not {wanted!r}: "
                  "typed once more", file=sys.stderr)
            self.pick_once(program, n, folder)
            try:
                harness.wait_for(lambda: program.ini_value("フォルダ", f"カスタム{n}") == wanted,
                                 what=f"カスタム{n} chosen again")
            except TimeoutError:
                pass  # the caller's check says what the file holds

    def pick_once(self, program, n, folder, name=None):
        window = self.open_picker(n)
        if name:
            self.shot(name)
        self.type_into_picker(window, folder)
        if name:
            self.shot(f"{name}-typed")
        self.display.keys("Return")
        harness.wait_for(lambda: window not in self.display.visible_windows(PICKER_WINDOW),
                         what="the picker to close")
        harness.wait_for(lambda: program.ini_value("フォルダ", f"カスタム{n}") is not None,
                         what=f"カスタム{n} in the settings file")

    def cancel_picker(self, n):
        window = self.open_picker(n)
        self.display.keys("Escape")
        harness.wait_for(lambda: window not in self.display.visible_windows(PICKER_WINDOW),
                         what="the picker to close")

    def await_stored(self, program, key, value):
        """Waits until the settings file holds `key`=`value` in [フォルダ]: the program writes
        an option's mark when it is chosen, on its own time."""
        harness.wait_for(lambda: program.ini_value("フォルダ", key) == value,
                         what=f"{key}={value} in the settings file",
                         seen=lambda: f"{key}={program.ini_value('フォルダ', key)}")

    # --- pictures of the menus -----------------------------------------------------------
    def menu_rows(self, before, after, rect, name):
        """The rows (absolute y) in which the menu at `rect` differs between two shots."""
        one = harness.crop(before, rect, self.scratch(f"{name}-1"))
        two = harness.crop(after, rect, self.scratch(f"{name}-2"))
        return [rect[1] + y for y in harness.changed_rows(one, two)]

    def assertChangedOnlyIn(self, before, after, rect, bands, what):
        rows = self.menu_rows(before, after, rect, "changed")
        self.assertTrue(rows, f"{what}: the menu did not change")
        outside = [y for y in rows if not any(y0 - 1 <= y <= y1 + 1 for y0, y1 in bands)]
        self.assertEqual(outside, [], f"{what}: rows changed outside {bands}")

    def assertSameMenu(self, before, after, rect, what):
        self.assertEqual(self.menu_rows(before, after, rect, "same"), [], what)

    def save_band(self, shot, rect, band, name):
        x, _, w, _ = rect
        harness.crop(shot, (x, band[0], w, band[1] - band[0] + 1), self.out / f"{BUILD}-{name}.png")

    # --- the tests -----------------------------------------------------------------------
    def test_choose_a_folder(self):
        program = self.program()
        chosen = program.dir / "jp" / "作業"
        chosen.mkdir(parents=True)
        program.start()
        folder_before, folder_rect = self.menu_shot(FOLDER_BUTTON, "custom-unset-folder-menu")
        settings_before, settings_rect = self.menu_shot(SETTINGS_BUTTON,
                                                        "custom-unset-settings-menu")
        folder_band = self.entry_band(FOLDER_BUTTON, FOLDER_MENU, "ころぽん10")
        settings_band = self.entry_band(SETTINGS_BUTTON, SETTINGS_MENU, "設定2")

        self.pick(program, 3, chosen, name="custom-picker")
        value = program.native(chosen)
        self.assertEqual(program.ini_value("フォルダ", "カスタム3"), value)
        # The file is in the build's encoding: Shift_JIS for Windows, UTF-8 for Linux.
        self.assertIn(f"カスタム3={value}".encode(program.encoding), program.ini.read_bytes())
        if BUILD.wine:
            self.assertNotIn("作業".encode("utf-8"), program.ini.read_bytes())

        # Both captions of folder 3 show its name, and nothing else in the menus moved.
        folder_after, _ = self.menu_shot(FOLDER_BUTTON, "custom-set-folder-menu")
        settings_after, _ = self.menu_shot(SETTINGS_BUTTON, "custom-set-settings-menu")
        self.assertChangedOnlyIn(folder_before, folder_after, folder_rect, [folder_band],
                                 "folder menu")
        self.assertChangedOnlyIn(settings_before, settings_after, settings_rect,
                                 [settings_band], "settings menu")
        self.save_band(folder_after, folder_rect, folder_band, "custom-set-folder-caption")
        self.save_band(settings_after, settings_rect, settings_band, "custom-set-settings-caption")

        # The folder entry opens the chosen folder.
        since = program.opens()
        self.folder_command(program, "ころぽん10")
        self.assertOpens(program, [harness.Open("default", value)], since)

    def test_cancel_writes_the_current_value_back(self):
        program = self.program()
        kept = program.dir / "kept"
        kept.mkdir()
        program.write_ini({"フォルダ": {"カスタム2": program.native(kept)}})
        program.start()
        settings_before, rect = self.menu_shot(SETTINGS_BUTTON, "cancel-before-settings-menu")

        # A folder never set: its key comes into being, empty; the captions stay unset.
        self.cancel_picker(1)
        # The write follows the picker's close on the program's own time.
        harness.wait_for(lambda: program.ini_value("フォルダ", "カスタム1") == "",
                         what="カスタム1= written after the cancel",
                         seen=lambda: program.ini_value("フォルダ", "カスタム1"))
        self.assertIn("カスタム1=".encode(program.encoding), program.ini.read_bytes())
        # A folder that is set: its value is written back unchanged, the file stays as it was.
        file_before = program.ini.read_bytes()
        self.cancel_picker(2)
        # The menu comes only once the program's one thread has ended the cancel's write.
        settings_after, _ = self.menu_shot(SETTINGS_BUTTON, "cancel-after-settings-menu")
        self.assertEqual(program.ini.read_bytes(), file_before)
        self.assertEqual(program.ini_value("フォルダ", "カスタム2"), program.native(kept))
        self.assertSameMenu(settings_before, settings_after, rect, "the captions changed on cancel")
        since = program.opens()
        self.folder_command(program, "ころぽん9")
        self.assertOpens(program, [harness.Open("default", program.native(kept))], since)

    def test_second_picker_is_not_started(self):
        """While the picker is open the tray may still offer its menu (the shell's picker) or
        keep it away (Qt's modal picker), as the build says. Where it comes, picking another
        custom folder there must not start a second picker nor write its key."""
        program = self.program().start()
        self.display.park_pointer()
        empty = self.settle("second-empty")
        window = self.open_picker(1)
        self.display.park_pointer()
        before = self.settle("second-before")
        # The screen right of the picker, where the menu shows: the picker's tree, which
        # loses the focus to a menu, is drawn otherwise then.
        x, _, w, _ = self.display.geometry(window)
        menu_area = (x + w, 0, self.display.width - x - w, self.display.height)
        without_menu = harness.crop(before, menu_area, self.scratch("second-menu-before"))

        def menu_shown():
            now = harness.crop(self.display.screenshot(self.scratch("second-now")), menu_area,
                               self.scratch("second-menu-now"))
            return harness.changed_pixels(without_menu, now) > 2000

        def menu_gone():
            now = harness.crop(self.display.screenshot(self.scratch("second-now")), menu_area,
                               self.scratch("second-menu-now"))
            return harness.changed_pixels(without_menu, now) < 200

        self.display.click_icon(SETTINGS_BUTTON)
        if BUILD.tray_menu_during_picker:
            harness.wait_for(menu_shown, timeout=30,
                             what="the settings menu while the picker is open")
            BUILD.focus_menu(self.display)
            self.shot("second-picker-menu")
            self.display.keys(*(["Down"] * self.downs(SETTINGS_MENU, "設定1")), "Return")
            self.display.park_pointer()
            harness.wait_for(menu_gone, timeout=30, what="the menu to close on the choice")
            # The choice has run to its end once the tray answers again: the menu comes once
            # more (commands run one after another on the program's one thread).
            self.display.click_icon(SETTINGS_BUTTON)
            harness.wait_for(menu_shown, timeout=30,
                             what="the settings menu once more after the choice")
            BUILD.focus_menu(self.display)
            self.display.keys("Escape")
            self.display.park_pointer()
            harness.wait_for(menu_gone, timeout=30, what="the menu to close")
        else:
            # Nothing to await: the click must show nothing, for as long as a menu takes to
            # come on a loaded machine.
            try:
                harness.wait_for(menu_shown, timeout=5, what="no menu")
                self.fail("the settings menu came while the picker was open")
            except TimeoutError:
                pass
        self.shot("second-picker")
        self.assertEqual(len(self.display.visible_windows(PICKER_WINDOW)), 1)
        self.assertIsNone(program.ini_value("フォルダ", "カスタム2"))
        self.display.run("xdotool", "windowfocus", str(window), check=False)
        BUILD.focus_picker(self.display, window)
        self.display.keys("Escape")
        harness.wait_for(lambda: not self.display.visible_windows(PICKER_WINDOW),
                         what="the picker to close")
        # The cancel writes the old value back just after the picker's window goes.
        harness.wait_for(lambda: program.ini_value("フォルダ", "カスタム1") is not None,
                         what="the value written back")
        self.assertEqual(program.ini_value("フォルダ", "カスタム1"), "")
        self.assertIsNone(program.ini_value("フォルダ", "カスタム2"))
        self.assertTrue(program.alive())
        # A click kept away from the program while the picker was open is not handled later
        # either: once the picker has gone the screen is as it was before it came.
        self.display.park_pointer()
        self.settle("second-after")
        self.assertLess(self.display.changed_pixels(empty, self.shot("second-picker-after")), 200,
                        "the screen once the picker has gone is not as before it came")

    def test_option_marks_are_stored_and_restored(self):
        program = self.program().start()
        bands = {option: self.entry_band(SETTINGS_BUTTON, SETTINGS_MENU, option)
                 for option in OPTION_KEYS}
        previous, rect = self.menu_shot(SETTINGS_BUTTON, "options-none")
        stored = {}
        # Each toggle sets its own mark and key and leaves the others as they were.
        for step, option in enumerate(OPTION_KEYS):
            with self.subTest(option=option):
                self.toggle(SETTINGS_BUTTON, SETTINGS_MENU, option)
                stored[OPTION_KEYS[option]] = "True"
                self.await_stored(program, OPTION_KEYS[option], "True")
                for key in OPTION_KEYS.values():
                    self.assertEqual(program.ini_value("フォルダ", key), stored.get(key))
                now, _ = self.menu_shot(SETTINGS_BUTTON, f"options-{step + 1}-checked")
                self.assertChangedOnlyIn(previous, now, rect, [bands[option]], option)
                self.save_band(now, rect, bands[option], f"options-{step + 1}-checked-entry")
                previous = now
        # A second click takes the mark away again and stores False.
        self.toggle(SETTINGS_BUTTON, SETTINGS_MENU, "フルパスをコピー")
        stored["フルパスをコピー"] = "False"
        self.await_stored(program, "フルパスをコピー", "False")
        for key in OPTION_KEYS.values():
            self.assertEqual(program.ini_value("フォルダ", key), stored[key])
        before_exit, _ = self.menu_shot(SETTINGS_BUTTON, "options-copy-unchecked")
        self.assertChangedOnlyIn(previous, before_exit, rect, [bands["フルパスをコピー"]],
                                 "フルパスをコピー off")

        # The next folder command follows the marks as they now stand: explorer view, no copy.
        self.display.set_clipboard("untouched")
        since = program.opens()
        self.folder_command(program, "ころぽん12")
        self.assertEqual(self.display.clipboard(), "untouched")
        self.assertOpens(program, self.expected_open("explore", program.native(program.dir)),
                         since)

        # The next start restores the marks: the same menu, pixel for pixel.
        self.exit_program(program)
        harness.wait_for(lambda: not self.display.tray_icons(), what="the icon to go")
        program.start()
        restored, _ = self.menu_shot(SETTINGS_BUTTON, "options-restored")
        self.assertSameMenu(before_exit, restored, rect, "the marks after a restart")
        for key in OPTION_KEYS.values():
            self.assertEqual(program.ini_value("フォルダ", key), stored[key])


if __name__ == "__main__":
    unittest.main()
