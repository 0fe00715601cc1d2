"""The program on the real tray hosts of today's desktops, each in a private session: both
menus by real clicks, what the host's menus choose really acts, the exported menu follows
the menu tables; hosts that start late and hosts that restart.

One table over the hosts; each row is a test of its own (test_<what>__<host>), so ctest can
run the hosts side by side (see CMakeLists.txt)."""
import os
import re
import shutil
import signal
import subprocess
import time
import unittest
import urllib.parse

import harness
import hosts
from e2e_case import BUILD, EXE

# The folder menu as the program builds it: (caption, enabled, toggle state or None), '-'
# for a separator. The favourites have no counterpart on Linux, and the test home has no
# file-manager scripts folder for SendTo: both greyed.
FOLDER_TABLE = [
    ("Windowsフォルダ", True, None), ("Systemフォルダ", True, None),
    ("Temporaryフォルダ", True, None), ("My Documents", True, None),
    ("おきにいり", False, None), ("スタートアップ", True, None), ("FONTS", True, None),
    ("SendTo", False, None)] + [(f"未設定{n}[任意設定]", True, None) for n in range(1, 5)] + [
    ("このフォルダ", True, None), ("クリップボードにコピーされたフォルダ", True, None), "-",
    ("コントロールパネルを開く", True, None), ("ごみ箱を開く", True, None)]
OPTIONS = ["エクスプローラで開く", "フルパスをコピー", "いつでもフォルダを開く"]
SETTINGS_TABLE = [(f"任意フォルダ{n}[設定/変更]", True, None) for n in range(1, 5)] + [
    (o, True, 0) for o in OPTIONS] + ["-", ("へるぷ", True, None), ("情報", True, None),
                                      ("終了", True, None)]
# The exported menu ends with the settings menu as a submenu, for the hosts that show the
# exported menu for every click (GNOME).
SETTINGS_SUBMENU = "せってい"
OPTION_KEYS = {"エクスプローラで開く": "エクスプローラ", "フルパスをコピー": "フルパスをコピー",
               "いつでもフォルダを開く": "いつでもフォルダを開く"}
ALL_OFF = {"フォルダ": {"フルパスをコピー": "False", "いつでもフォルダを開く": "False",
                       "エクスプローラ": "False"}}
# The exported menu: the folder menu, and the settings menu as its last entry, a submenu.
EXPORTED_TABLE = FOLDER_TABLE + ["-", (SETTINGS_SUBMENU, True, None)]
# The Wayland app id of the program's windows: its desktop file's name.
APP_ID = "io.github.koropon_navi"
CLIPBOARD_ENTRY = "クリップボードにコピーされたフォルダ"
# Far above the clipboard read's budget and the folder command's one-second pause: this
# tells a freeze from a read that gives up.
NO_FREEZE = 4.0
# Pixels a drawn menu changes on the screen, at the least (a tooltip changes fewer).
MENU_CHANGE = 10000


def downs(table, caption):
    """Down presses from the top of a menu to an entry: separators and greyed entries are
    skipped by every host's menus."""
    path = [e for e in table if e != "-" and e[1]]
    return [e[0] for e in path].index(caption) + 1


def menu_box(before, after):
    """(x, y, w, h) of the largest patch in which two screenshots differ: a menu, and not
    the pointer that moved or a tooltip."""
    out = subprocess.run(
        ["convert", str(before), str(after), "-compose", "difference", "-composite",
         "-colorspace", "gray", "-threshold", "0", "-define",
         "connected-components:verbose=true", "-connected-components", "8", "null:"],
        capture_output=True, text=True, check=True).stdout
    patches = []
    for m in re.finditer(r"^\s*\d+: (\d+)x(\d+)\+(\d+)\+(\d+) \S+ (\d+) gray\(255\)", out, re.M):
        w, h, x, y, area = map(int, m.groups())
        patches.append((area, (x, y, w, h)))
    return max(patches)[1]


class HostCase(unittest.TestCase):
    def start_host(self, cls, start=True):
        workdir = harness.temp_workdir(BUILD, f"{cls.name}-host")
        host = cls(workdir)
        self.addCleanup(self.close_host, host, workdir)
        if start:
            return host.start()
        host.prepare()
        return host

    def close_host(self, host, workdir):
        problems = host.close()
        if not os.environ.get("KOROPON_E2E_KEEP"):
            shutil.rmtree(workdir, True)
        self.assertEqual(problems, [], f"the processes of {host.name}")

    def start_program(self, host, icons=True):
        """Starts the program in the host's session; icons: with its icons installed in
        the home's hicolor theme, as a package installs them."""
        workdir = harness.temp_workdir(BUILD, f"{host.name}-{self._testMethodName}")
        if not os.environ.get("KOROPON_E2E_KEEP"):
            self.addCleanup(shutil.rmtree, workdir, True)
        program = harness.Program(BUILD, EXE, host.display, workdir,
                                  bus=host.env["DBUS_SESSION_BUS_ADDRESS"],
                                  wrapper=host.session.wrapper)
        program.env.update(host.program_env())
        if host.wayland and "DISPLAY" not in host.program_env():
            program.env.pop("DISPLAY", None)
        program.write_ini(ALL_OFF)
        if icons:
            shutil.copytree(harness.ROOT / "resources" / "generated" / "hicolor",
                            program.home / ".local" / "share" / "icons" / "hicolor")
        else:
            # Nor a copy installed on this machine: the system's data folders are left out.
            (workdir / "share").mkdir()
            program.env["XDG_DATA_DIRS"] = str(workdir / "share")
        if host.user is not None:
            host.session.give_to_user(workdir)
        self.addCleanup(program.close)
        return program.start(wait_icon=False)

    def docked(self, host, program, timeout=60):
        """Waits until the icon is in the panel; returns the program's item on an SNI host."""
        docked = host.icon_rect if host.screen else host.session.items
        harness.wait_for(lambda: docked() or not program.alive(), timeout=timeout,
                         what=f"the icon in {host.name}")
        self.assertTrue(program.alive(), f"the program ended: {program.output()}")
        if host.screen:
            host.settled_icon_rect()
        if not host.sni:
            return None
        return harness.wait_for(host.session.items, what="the program's item")[0]

    # --- the screen -------------------------------------------------------------------------
    def shot(self, host, name):
        return host.display.screenshot(harness.artifacts_dir(BUILD) / "hosts" /
                                       f"{host.name}-{name}.png")

    def settled(self, host, name):
        """A screenshot once the screen has stopped changing (two equal shots in a row); a
        screen still changing when the budget runs out fails."""
        last = self.shot(host, f"{name}-a")
        changes = []

        def settled():
            time.sleep(0.15)  # two equal shots this far apart: a screen that stood still
            now = self.shot(host, f"{name}-b")
            changes.append(harness.changed_pixels(last, now))
            if changes[-1] == 0:
                return True
            shutil.copy(now, last)
            return False
        harness.wait_for(settled, step=0, what=f"the screen to settle ({name})",
                         seen=lambda: f"{changes[-1]} pixels changed between the last two shots")
        return self.shot(host, name)

    def popup(self, host, button, name):
        """Clicks the icon and waits for a menu to be drawn; returns the shots before and
        with the menu."""
        host.display.park_pointer()
        before = self.settled(host, f"{name}-before")
        host.click_icon(button)
        harness.wait_for(lambda: harness.changed_pixels(before, self.shot(host, f"{name}-now"))
                         > MENU_CHANGE, what=f"a menu after button {button}")
        return before, self.settled(host, name)

    def close_menu(self, host, before):
        """Closes the open menu with Escape (or a click elsewhere where menus take no keys).
        On a loaded machine a menu may take the keys only after the key has come: while it
        stays open, the key or click is given again, within one budget."""
        deadline = time.monotonic() + harness.BUDGET
        while True:
            if host.menu_keys:
                host.display.keys("Escape")
                host.display.park_pointer()
            else:
                host.display.click(300, 500)
            left = deadline - time.monotonic()
            try:
                harness.wait_for(lambda: harness.changed_pixels(before, self.shot(host, "closing"))
                                 < MENU_CHANGE // 4, timeout=max(0.0, min(5.0, left)),
                                 what="the menu to close")
                return
            except TimeoutError:
                if left <= 5.0:
                    raise

    def choose_in_menu(self, host, before, menu, table, caption, left_of=None, keys=None):
        """Picks an entry of a drawn menu: with the keyboard (Down from the top), or on
        sway, which gives the menus of a panel no keyboard, with a click on the entry's row.
        The menu is the largest patch that differs from `before` (only left of `left_of`,
        for a submenu that opens beside its menu); its entries are the bands of text rows in
        it, greyed ones included, separators not. Returns the menu's rectangle. keys: whether
        the menu takes the keyboard, if not as the host's menus do (the program's own menu
        window does)."""
        if host.menu_keys if keys is None else keys:
            host.display.keys(*["Down"] * downs(table, caption), "Return")
            return None
        if left_of is not None:
            before = harness.crop(before, (0, 0, left_of, host.display.height),
                                  before.with_suffix(".left.png"))
            menu = harness.crop(menu, (0, 0, left_of, host.display.height),
                                menu.with_suffix(".left.png"))
        x, y, w, h = menu_box(before, menu)
        # The left two thirds: the captions, and not the pointer at the icon.
        out = subprocess.run(
            ["convert", str(menu), "-crop", f"{w * 2 // 3}x{h - 4}+{x + 4}+{y + 2}", "+repage",
             "-colorspace", "gray", "-threshold", "60%", "-negate", "-scale", f"1x{h - 4}!",
             "-depth", "8", "txt:-"], capture_output=True, text=True, check=True).stdout
        bands = []
        for m in re.finditer(r"^0,(\d+): \((\d+)", out, re.M):
            row = int(m.group(1))
            if int(m.group(2)) == 0:
                continue
            if bands and row - bands[-1][1] <= 3:
                bands[-1][1] = row
            else:
                bands.append([row, row])
        bands = [b for b in bands if b[1] - b[0] >= 4]  # text, not a border
        captions = [e[0] for e in table if e != "-"]
        self.assertEqual(len(bands), len(captions), f"the text rows of the menu in {menu}")
        y0, y1 = bands[captions.index(caption)]
        host.display.click(x + w // 3, y + 2 + (y0 + y1) // 2)
        return x, y, w, h

    # --- the program's end ------------------------------------------------------------------
    def exit_program(self, host, program, item):
        """終了 through the exported menu (an SNI host) or the settings menu (XEmbed)."""
        if item is not None:
            item.choose(SETTINGS_SUBMENU, "終了")
        else:
            before, menu = self.popup(host, 1, "exit")
            self.choose_in_menu(host, before, menu, SETTINGS_TABLE, "終了")
        self.assertEqual(program.wait_exit(30), 0, program.output())

    def assertOpened(self, program, expected, since):
        harness.wait_for(lambda: len(program.opens()) > len(since), what=f"the open {expected}")
        self.assertEqual(program.opens()[len(since):], [expected])


class HostTest(HostCase):
    def check_menus(self, cls):
        host = self.start_host(cls)
        program = self.start_program(host)
        item = self.docked(host, program)
        if item is not None:
            props = item.props()
            looks = {"Title": props["Title"], "ToolTip": props["ToolTip"][2],
                     "IconName": props["IconName"], "Status": props["Status"]}
            for name, want in (("Title", "ころぽんナビ"), ("ToolTip", "ころぽん"),
                               ("IconName", "koropon-navi"), ("Status", "Active")):
                with self.subTest(property=name):
                    self.assertEqual(looks[name], want)
            layout = item.layout()
            self.assertEqual(hosts.entries(layout), EXPORTED_TABLE)
            submenu = hosts.find_entry(layout, SETTINGS_SUBMENU)
            self.assertEqual(submenu.props.get("children-display"), "submenu")
            self.assertEqual(hosts.entries(submenu), SETTINGS_TABLE)

        # Right click: the folder menu, drawn by the host on an SNI host. A folder chosen
        # there opens.
        # Right click: on swaybar, which draws no menu, the program's own menu window.
        before, menu = self.popup(host, 3, "folder-menu")
        harness.crop(menu, menu_box(before, menu), harness.artifacts_dir(BUILD) / "hosts" /
                     f"{host.name}-folder-menu-menu.png")
        opened = program.opens()
        drawn = host.sni and host.draws_menus
        self.choose_in_menu(host, before, menu, EXPORTED_TABLE if drawn else FOLDER_TABLE,
                            "Systemフォルダ", keys=None if drawn else True)
        self.assertOpened(program, harness.Open("default", "/usr/bin"), opened)

        if item is not None:
            # A host's own calls: each answers at once, and the menu it asks for (Activate the
            # settings menu, ContextMenu, which KDE's host sends, the folder menu) comes
            # after: at the pointer on X11, in the program's own menu window on Wayland.
            rect = host.settled_icon_rect()
            for method in ("Activate", "ContextMenu"):
                with self.subTest(call=method):
                    host.display.park_pointer()
                    quiet = self.settled(host, f"before-{method}")
                    item.call(method, rect[0], rect[1], timeout=5)
                    harness.wait_for(lambda: harness.changed_pixels(
                        quiet, self.shot(host, "called")) > MENU_CHANGE,
                        what=f"the menu after {method}")
                    if host.wayland:
                        self.assertEqual(host.app_ids(), [APP_ID])
                        self.settled(host, f"after-{method}")
                        # The window takes the keyboard: Escape closes it, as a menu. (Xvfb
                        # gives the keys to sway's window when the pointer is over it.)
                        host.display.run("xdotool", "mousemove", "900", "700")
                        host.display.keys("Escape")
                        harness.wait_for(lambda: not host.app_ids(), what="the window to go")
                    self.close_menu(host, quiet)
            opened = program.opens()
            item.choose("My Documents")
            self.assertOpened(program, harness.Open("default", str(program.home / "Documents")),
                              opened)

        # Left click: the settings menu, at the pointer on X11, in the program's own menu
        # window on Wayland, which takes the keyboard. GNOME's left click shows the exported
        # menu too; its middle click asks for the settings menu.
        key = OPTION_KEYS["フルパスをコピー"]
        before, menu = self.popup(host, host.settings_button, "settings-menu")
        if host.wayland:
            self.assertEqual(host.app_ids(), [APP_ID])
        settings_box = menu_box(before, menu)
        self.choose_in_menu(host, before, menu, SETTINGS_TABLE, "フルパスをコピー",
                            keys=True if host.wayland else None)
        harness.wait_for(lambda: program.ini_value("フォルダ", key) == "True",
                         what=f"{key}=True in the settings file")
        if host.double_click_settings:
            # GNOME's double click is Activate, and no menu of its own: the settings menu as
            # the middle button pops it, and nothing else on the screen.
            host.display.park_pointer()
            quiet = self.settled(host, "before-double-click")
            x, y, w, h = host.settled_icon_rect()
            host.display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))
            host.display.run("xdotool", "click", "--repeat", "2", "--delay", "120", "1")
            harness.wait_for(lambda: harness.changed_pixels(
                quiet, self.shot(host, "double-click-now")) > MENU_CHANGE,
                what="the menu after a double click")
            shot = self.settled(host, "double-click")
            self.assertEqual(menu_box(quiet, shot)[2:], settings_box[2:])
            self.close_menu(host, quiet)
        if item is not None:
            # The exported menu shows the mark at once.
            submenu = hosts.find_entry(item.layout(), SETTINGS_SUBMENU)
            marks = {e[0]: e[2] for e in hosts.entries(submenu) if e != "-"}
            self.assertEqual([marks[o] for o in OPTIONS], [0, 1, 0])
            if not host.wayland:
                # And the mark acts: the next folder's path is copied, not opened.
                opened = program.opens()
                item.choose("Systemフォルダ")
                harness.wait_for(lambda: host.display.clipboard() == "/usr/bin",
                                 what="the path on the clipboard")
                self.assertEqual(program.opens(), opened)
            else:
                # A window of the program carries its desktop file's name as app id.
                item.choose(SETTINGS_SUBMENU, "情報")
                self.assertEqual(harness.wait_for(host.app_ids, what="the about window"),
                                 [APP_ID])
                host.sway_command("[app_id=io.github.koropon_navi] kill")
                harness.wait_for(lambda: not host.app_ids(), what="the about window to close")

        self.exit_program(host, program, item)

    def check_picker_caption(self, cls):
        # A custom folder chosen in the picker, reached through the exported menu: both
        # menus of the item carry its name at once.
        host = self.start_host(cls)
        program = self.start_program(host)
        item = self.docked(host, program)
        folder = program.dir / "フォルダ" / "日本語"
        folder.mkdir(parents=True)
        item.choose(SETTINGS_SUBMENU, "任意フォルダ2[設定/変更]")
        picker = harness.wait_for(lambda: host.display.visible_windows("フォルダをえらんでください"),
                                  timeout=30, what="the folder picker")[0]
        self.settled(host, "picker")
        host.display.type_text(str(folder))
        host.display.keys("Return")
        harness.wait_for(lambda: picker not in host.display.visible_windows(
            "フォルダをえらんでください"), what="the picker to close")
        harness.wait_for(lambda: program.ini_value("フォルダ", "カスタム2") == str(folder),
                         what="カスタム2 in the settings file")
        layout = item.layout()
        self.assertEqual(hosts.entries(layout)[9], ("日本語[任意設定]", True, None))
        self.assertEqual(hosts.entries(hosts.find_entry(layout, SETTINGS_SUBMENU))[1],
                         ("日本語[設定/変更]", True, None))
        opened = program.opens()
        item.choose("日本語[任意設定]")
        self.assertOpened(program, harness.Open("default", str(folder)), opened)
        self.exit_program(host, program, item)

    def check_late_host(self, cls, delay):
        host = self.start_host(cls, start=False)
        program = self.start_program(host, icons=False)
        deadline = time.monotonic() + delay
        if delay > 10 and not host.wayland:
            # After 10 s the program asks once whether to keep waiting.
            harness.wait_for(lambda: host.display.visible_windows("ころぽんナビ"),
                             timeout=10 + harness.BUDGET, what="the box that offers to wait")
            self.shot(host, "waiting-box")
        # The host comes `delay` seconds after the program: the case's own timing, not a
        # wait for the program.
        time.sleep(max(0.0, deadline - time.monotonic()))
        self.assertTrue(program.alive(), f"the program ended while it waited: {program.output()}")
        host.start()
        item = self.docked(host, program)
        if delay > 10 and not host.wayland:
            harness.wait_for(lambda: not host.display.visible_windows("ころぽんナビ"),
                             what="the box to close once the tray came")
        if item is not None:
            # Without the icons installed the host gets the images, the 22 px design too.
            props = item.props()
            self.assertEqual(props["IconName"], "")
            self.assertIn((22, 22), [(w, h) for w, h, _ in props["IconPixmap"]])
        before, _ = self.popup(host, 3, "late-folder-menu")
        self.close_menu(host, before)
        self.exit_program(host, program, item)

    def check_restart(self, cls):
        host = self.start_host(cls)
        program = self.start_program(host)
        self.docked(host, program)
        host.restart()
        item = self.docked(host, program)
        before, _ = self.popup(host, 3, "restarted-folder-menu")
        self.close_menu(host, before)
        self.exit_program(host, program, item)


    def check_on_demand(self, cls):
        # Menus on demand on Wayland: each comes in the program's own window, as a click on
        # the icon brings it there, and an entry chosen in it acts.
        host = self.start_host(cls)
        program = self.start_program(host)
        item = self.docked(host, program)
        for flag, table, caption in (("--settings", SETTINGS_TABLE, None),
                                     ("--folders", FOLDER_TABLE, "Systemフォルダ")):
            with self.subTest(flag=flag):
                host.display.run("xdotool", "mousemove", "900", "700")
                quiet = self.settled(host, f"before{flag}")
                done = subprocess.run(program.command() + [flag], env=program.env,
                                      cwd=program.dir, capture_output=True, timeout=60)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                harness.wait_for(lambda: harness.changed_pixels(
                    quiet, self.shot(host, "requested")) > MENU_CHANGE,
                    what=f"the menu of {flag}")
                self.assertEqual(host.app_ids(), [APP_ID])
                shot = self.settled(host, f"on-demand{flag}")
                harness.crop(shot, menu_box(quiet, shot), harness.artifacts_dir(BUILD) /
                             "hosts" / f"{host.name}-on-demand{flag}-menu.png")
                if caption is None:
                    host.display.keys("Escape")
                else:
                    opened = program.opens()
                    host.display.keys(*["Down"] * downs(table, caption), "Return")
                    self.assertOpened(program, harness.Open("default", "/usr/bin"), opened)
                harness.wait_for(lambda: not host.app_ids(), what="the window to go")
        self.exit_program(host, program, item)


    def check_second_press(self, cls):
        """A desktop's own panel, Plasma's at the bottom and GNOME's top bar: the settings
        menu the program pops at the icon opens clear of the pointer, and a double click or a
        press on the icon while that menu is open runs no entry."""
        host = self.start_host(cls)
        program = self.start_program(host)
        self.docked(host, program)
        x, y, w, h = host.settled_icon_rect()
        pointer = (x + w // 2, y + h // 2)
        at_bottom = pointer[1] > host.display.height // 2
        # What pops the settings menu: Plasma's left click (Activate), GNOME's middle click
        # (SecondaryActivate) and double click (Activate).
        pops = [(host.settings_button, 1)] + [(1, 2)] * host.double_click_settings
        for button, clicks in pops:
            with self.subTest(button=button, clicks=clicks):
                host.display.park_pointer()
                before = self.settled(host, f"clear-{button}x{clicks}-before")
                self.press_icon(host, pointer, button, clicks)
                harness.wait_for(lambda: harness.changed_pixels(
                    before, self.shot(host, "clear-now")) > MENU_CHANGE,
                    what=f"the settings menu after {clicks} x button {button}")
                shot = self.settled(host, f"clear-{button}x{clicks}")
                box = self.assertClearOfPointer(before, shot, pointer)
                harness.crop(shot, box, harness.artifacts_dir(BUILD) / "hosts" /
                             f"{host.name}-clear-{button}x{clicks}-menu.png")
                if at_bottom:
                    self.assertLessEqual(box[1] + box[3], pointer[1], f"not above: {shot}")
                else:
                    self.assertGreater(box[1], pointer[1], f"not below: {shot}")
                self.close_menu(host, before)
        harness.wait_for(lambda: program.ini_value("データ", "起動回数") == "1",
                         what="the launch counted in the settings file")
        ini = program.ini.read_bytes()
        # Every button the host passes on: a double click of each, the two clicks 150 and
        # 400 ms apart; a second press of each on the icon while the first press's menu is
        # open (every button opens one on these hosts: the program's settings menu or the
        # host's drawing of the exported menu), and of the other buttons while the settings
        # menu is open.
        presses = [(button, button, gap) for button in (1, 2, 3) for gap in (150, 400, None)]
        presses += [(host.settings_button, button, None) for button in (1, 2, 3)
                    if button != host.settings_button]
        for first, second, gap in presses:
            with self.subTest(first=first, second=second, double_click_ms=gap):
                name = f"second-{first}-{second}-{gap}"
                host.display.park_pointer()
                before = self.settled(host, f"{name}-before")
                if gap is None:
                    self.press_icon(host, pointer, first, 1)
                    harness.wait_for(lambda: harness.changed_pixels(
                        before, self.shot(host, "first-now")) > MENU_CHANGE,
                        what=f"a menu after button {first}")
                    self.settled(host, f"{name}-open")
                    host.display.run("xdotool", "click", str(second))
                else:
                    self.press_icon(host, pointer, first, 2, gap)
                shot = self.settled(host, name)
                if harness.changed_pixels(before, shot) > MENU_CHANGE:
                    # What the presses leave open: a menu clear of the pointer all the same.
                    self.assertClearOfPointer(before, shot, pointer)
                    self.close_menu(host, before)
                self.assertTrue(program.alive(), f"the program ended: {program.output()}")
                self.assertEqual(program.ini.read_bytes(), ini, "the settings file")
                self.assertEqual(program.opens(), [])
                self.assertEqual(host.display.visible_windows("ばーじょん"), [])
        # 終了 in the settings menu the host's click pops.
        before, menu = self.popup(host, host.settings_button, "second-exit")
        self.choose_in_menu(host, before, menu, SETTINGS_TABLE, "終了")
        self.assertEqual(program.wait_exit(30), 0, program.output())

    def press_icon(self, host, pointer, button, clicks, gap=150):
        host.display.run("xdotool", "mousemove", str(pointer[0]), str(pointer[1]))
        time.sleep(0.15)  # the gesture's own timing: a hand rests before it presses
        host.display.run("xdotool", "click", "--repeat", str(clicks), "--delay", str(gap),
                         str(button))

    def assertClearOfPointer(self, before, shot, pointer):
        """The menu in `shot` (the largest patch that differs from `before`) leaves the
        pointer outside it; returns its rectangle."""
        mx, my, mw, mh = box = menu_box(before, shot)
        self.assertFalse(mx <= pointer[0] < mx + mw and my <= pointer[1] < my + mh,
                         f"a menu at {box} covers the pointer at {pointer} (see {shot})")
        return box


class WaylandTest(HostCase):
    """A Wayland session, the program without the focus, which a tray program never has."""

    def copy_as_others(self, host, text, mime=None):
        """The ways another program copies in this session: (name, how), each leaving a
        process to end or None."""
        ways = []
        # wl-copy offers one type only: a file list without text.
        if not host.wl_clipboard:
            ways.append(("xclip", lambda: host.x_copy(text, mime or "UTF8_STRING")))
        elif mime is None or host.keeps_copies_without_text:
            ways.append(("wl-copy", lambda: host.wl_copy(text, mime)))
        ways.append(("a Qt program", lambda: host.app_copy(text, mime)))
        return ways

    def pasted_by_others(self, host):
        """What the other programs paste now, by name."""
        got = {"a Qt program": host.app_paste()}
        if host.wl_clipboard:
            got["wl-paste"] = host.wl_paste()
        else:
            got["xclip"] = host.x_paste()
        return got

    def choose_clipboard_entry(self, item, program):
        opened = program.opens()
        item.choose(CLIPBOARD_ENTRY)
        return opened

    def set_option(self, item, program, on):
        item.choose(SETTINGS_SUBMENU, "フルパスをコピー")
        key = OPTION_KEYS["フルパスをコピー"]
        harness.wait_for(lambda: program.ini_value("フォルダ", key) == str(on),
                         what=f"{key}={on} in the settings file")

    def check_slow_compositor(self, host, item, program, owners):
        """A read the compositor answers too late for reads as empty, and costs only that
        read: the next one goes through the clipboard control again."""
        host.wl_copy("/etc")
        for earlier in owners:
            harness.end_process(earlier)
        owners.clear()
        compositor = host.compositor()
        logged = len(program.output())
        compositor.send_signal(signal.SIGSTOP)
        try:
            item.choose(CLIPBOARD_ENTRY)
            harness.wait_for(lambda: "gave no answer" in program.output()[logged:],
                             what="the read that the stopped compositor leaves unanswered",
                             seen=lambda: program.output()[logged:])
        finally:
            compositor.send_signal(signal.SIGCONT)
        opened = self.choose_clipboard_entry(item, program)
        self.assertOpened(program, harness.Open("default", "/etc"), opened)

    def check_session(self, cls):
        host = self.start_host(cls)
        program = self.start_program(host)
        item = self.docked(host, program)
        # The icon: the item the session's tray took, as it shows it.
        props = item.props()
        self.assertEqual((props["Title"], props["ToolTip"][2], props["IconName"], props["Status"]),
                         ("ころぽんナビ", "ころぽん", "koropon-navi", "Active"))
        if host.screen:
            self.shot(host, "session-icon")
        # Both menus, as the tray shows them.
        layout = item.layout()
        self.assertEqual(hosts.entries(layout), EXPORTED_TABLE)
        self.assertEqual(hosts.entries(hosts.find_entry(layout, SETTINGS_SUBMENU)),
                         SETTINGS_TABLE)
        opened = program.opens()
        item.choose("Systemフォルダ")
        self.assertOpened(program, harness.Open("default", "/usr/bin"), opened)

        # The clipboard entry reads what another program copied: a path, and a copied file
        # (text/uri-list), whose folder opens.
        folder = program.dir / "フォルダ" / "報告 2024"
        folder.mkdir(parents=True)
        (folder / "report#1.txt").write_text("x")
        if host.user is not None:
            host.session.give_to_user(program.dir / "フォルダ")
        uri = "file://" + urllib.parse.quote(str(folder / "report#1.txt")) + "\r\n"
        # Each owner is ended once the next copy has replaced it: an owner of the clipboard
        # that ends hands the copy to the session's keeper (Mutter, klipper) a moment later,
        # which would take the clipboard from a copy made meanwhile.
        owners = []
        self.addCleanup(lambda: [harness.end_process(owner) for owner in owners])
        for text, mime, expected in (("/etc", None, "/etc"), (uri, "text/uri-list", str(folder))):
            for way, copy in self.copy_as_others(host, text, mime):
                with self.subTest(copied=text, by=way):
                    owner = copy()
                    for earlier in owners:
                        harness.end_process(earlier)
                    owners[:] = [owner] if owner is not None else []
                    opened = self.choose_clipboard_entry(item, program)
                    self.assertOpened(program, harness.Open("default", expected), opened)

        if host.wl_clipboard:
            self.check_slow_compositor(host, item, program, owners)

        # An owner that never answers: nothing opens, and the program goes on at once.
        owner = host.app_copy("/usr", hang=True)
        for earlier in owners:
            harness.end_process(earlier)
        try:
            opened = self.choose_clipboard_entry(item, program)
            picked = time.monotonic()
            item.choose("Systemフォルダ")
            self.assertOpened(program, harness.Open("default", "/usr/bin"), opened)
            self.assertLess(time.monotonic() - picked, NO_FREEZE, "the clipboard read froze")
        finally:
            harness.end_process(owner)

        # フルパスをコピー: the path is left on the clipboard for every program to paste.
        self.set_option(item, program, True)
        opened = program.opens()
        item.choose("Systemフォルダ")
        harness.wait_for(lambda: host.app_paste() == "/usr/bin", what="the path on the clipboard")
        self.assertEqual(set(self.pasted_by_others(host).values()), {"/usr/bin"})
        self.assertEqual(program.opens(), opened)
        # Another program's copy replaces the program's own: the clipboard entry sees it.
        way, copy = self.copy_as_others(host, "/etc")[0]
        owner = copy()
        if owner is not None:  # it ends by itself once the program copies again
            self.addCleanup(harness.end_process, owner)
        self.set_option(item, program, False)
        opened = self.choose_clipboard_entry(item, program)
        self.assertOpened(program, harness.Open("default", "/etc"), opened)
        self.set_option(item, program, True)
        item.choose("Systemフォルダ")
        harness.wait_for(lambda: host.app_paste() == "/usr/bin", what="the path copied again")

        self.exit_program(host, program, item)
        # What stays on the clipboard once the program has ended: the session's own keeper
        # (Plasma's klipper, Mutter) keeps the path; sway keeps nothing.
        after = host.app_paste()
        self.assertEqual(after, "/usr/bin" if host.keeps_clipboard else "", "after the end")


class NoHostTest(HostCase):
    def test_end_while_waiting__no_host(self):
        # No tray ever comes: 終了 in the box that offers to wait ends the program cleanly.
        host = self.start_host(hosts.TrayerHost, start=False)
        program = self.start_program(host, icons=False)
        box = harness.wait_for(lambda: host.display.visible_windows("ころぽんナビ"),
                               timeout=30, what="the box that offers to wait")[0]
        host.display.run("xdotool", "windowfocus", "--sync", str(box), check=False)
        host.display.keys("Tab", "space")
        self.assertEqual(program.wait_exit(30), 0, program.output())


# The table: every host gets every row; the 30 s wait runs on one host of each kind on X11,
# where the waiting box can be seen, and the picker on the SNI hosts of X11, where the
# program's windows can be typed into.
ROWS = [("menus", lambda cls: lambda self: self.check_menus(cls), hosts.HOSTS),
        ("late_3s", lambda cls: lambda self: self.check_late_host(cls, 3),
         [cls for cls in hosts.HOSTS if cls not in hosts.DESKTOPS]),
        ("late_5s", lambda cls: lambda self: self.check_late_host(cls, 5), hosts.DESKTOPS),
        ("late_30s", lambda cls: lambda self: self.check_late_host(cls, 30),
         (hosts.TrayerHost, hosts.GtkSniTrayHost)),
        ("restart", lambda cls: lambda self: self.check_restart(cls), hosts.HOSTS),
        ("picker_caption", lambda cls: lambda self: self.check_picker_caption(cls),
         (hosts.GtkSniTrayHost, hosts.XfcePanelHost)),
        ("second_press", lambda cls: lambda self: self.check_second_press(cls), hosts.DESKTOPS)]
# swaybar: the menus row, the one that a host drawing no menu changes; menus on demand on
# Wayland.
ROWS += [("menus", ROWS[0][1], (hosts.SwaybarHost,)),
         ("on_demand", lambda cls: lambda self: self.check_on_demand(cls),
          (hosts.SwayWaybarHost,))]
ROWS.append(("session", lambda cls: lambda self: WaylandTest.check_session(self, cls),
             hosts.WAYLAND_HOSTS))
for _what, _make, _classes in ROWS:
    for _cls in _classes:
        setattr(WaylandTest if _what == "session" else HostTest,
                f"test_{_what}__{_cls.name.replace('-', '_')}", _make(_cls))


if __name__ == "__main__":
    unittest.main()
