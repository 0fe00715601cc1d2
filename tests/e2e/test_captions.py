"""Folder names holding characters that a menu format reads as its own (the access-key "&"
of Qt and Win32, the exported menu's "_", a tab) shown exactly as they are on disk: in the
menus the program pops itself (Qt's on an XEmbed tray, Win32's under Wine) and in the menu
a status-notifier host draws from the exported layout. Also a double click and a second
press on the icon in xfce4-panel, a host that draws the folder menu itself."""
import re
import shutil
import time
import unittest

import harness
import hosts
from e2e_case import BUILD, EXE, FOLDER_BUTTON, FOLDER_MENU, SETTINGS_BUTTON, E2ECase
from test_hosts import ALL_OFF, HostCase, menu_box

# Shown in the folder menu as "<name>[任意設定]" and in the settings menu as
# "<name>[設定/変更]". "d" would be the access key of the first if "&" were taken as one.
SPECIAL = "R&D_x&&y__z"
# Linux folder names may hold a tab, which a menu shows as a space.
LINUX_NAMES = [SPECIAL, "a_b", "&_&", "tab\there"]


def shown(name):
    """A caption as the program shows it: a tab as a space."""
    return name.replace("\t", " ")


def dbusmenu_text(label):
    """What a host shows for a dbusmenu label: "__" is "_", a single "_" marks the access
    key and is not shown."""
    return re.sub(r"_(.)", r"\1", label)


class PoppedMenuCaptionTest(E2ECase):
    def test_special_characters_in_the_popped_menus(self):
        program = self.program()
        folder = program.dir / "フォルダ" / SPECIAL
        folder.mkdir(parents=True)
        # A tab in a stored path (a hand-edited file on Windows, a folder name on Linux).
        tab = program.dir / "フォルダ" / "タブ\tあり"
        program.write_ini({"フォルダ": {"カスタム1": program.native(folder),
                                     "カスタム2": program.native(tab)}})
        program.start()
        # The pictures under build/: the two captions, as on disk.
        self.menu_shot(FOLDER_BUTTON, "caption-special-folder-menu")
        self.menu_shot(SETTINGS_BUTTON, "caption-special-settings-menu")
        # "d" chooses nothing: the folder menu has no access key. The folder then chosen
        # is the only one opened (a command chosen by "d" would have run first).
        before = self.popup(FOLDER_BUTTON)
        self.display.keys("d")
        self.close_menu(before)
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん12")
        self.assertOpens(program, self.expected_open("default", program.native(program.dir)))
        self.assertTrue(program.alive())


@unittest.skipIf(BUILD.wine, "the exported menu is the Linux build's")
class ExportedMenuCaptionTest(HostCase):
    def test_special_characters_in_the_exported_menu(self):
        host = self.start_host(hosts.GtkSniTrayHost)
        workdir = harness.temp_workdir(BUILD, "captions")
        self.addCleanup(shutil.rmtree, workdir, True)
        program = harness.Program(BUILD, EXE, host.display, workdir,
                                  bus=host.env["DBUS_SESSION_BUS_ADDRESS"],
                                  wrapper=host.session.wrapper)
        program.env.update(host.program_env())
        folders = {}
        for n, name in enumerate(LINUX_NAMES, 1):
            folder = workdir / "フォルダ" / name
            folder.mkdir(parents=True)
            folders[f"カスタム{n}"] = str(folder)
        program.write_ini({"フォルダ": dict(ALL_OFF["フォルダ"], **folders)})
        self.addCleanup(program.close)
        program.start(wait_icon=False)
        item = self.docked(host, program)
        layout = item.layout()
        labels = [c.props.get("label", "") for c in layout.children]
        settings = hosts.find_entry(layout, "せってい")
        settings_labels = [c.props.get("label", "") for c in settings.children]
        for n, name in enumerate(LINUX_NAMES):
            with self.subTest(name=name):
                self.assertEqual(dbusmenu_text(labels[8 + n]), shown(name) + "[任意設定]",
                                 labels[8 + n])
                self.assertEqual(dbusmenu_text(settings_labels[n]), shown(name) + "[設定/変更]",
                                 settings_labels[n])
        # The host's own drawing of it, under build/.
        before, menu = self.popup(host, 3, "caption-special-exported-menu")
        harness.crop(menu, menu_box(before, menu), harness.artifacts_dir(BUILD) / "hosts" /
                     f"{host.name}-caption-special-exported-menu-menu.png")
        self.close_menu(host, before)
        self.exit_program(host, program, item)


@unittest.skipIf(BUILD.wine, "xfce4-panel hosts the Linux build")
class XfceSecondPressTest(HostCase):
    def test_second_press_on_the_icon__xfce4_panel(self):
        host = self.start_host(hosts.XfcePanelHost)
        program = self.start_program(host)
        item = self.docked(host, program)
        x, y, w, h = host.settled_icon_rect()
        pointer = (x + w // 2, y + h // 2)
        ini = program.ini_text()
        for button in (SETTINGS_BUTTON, FOLDER_BUTTON):
            for gap in (150, 400):
                with self.subTest(button=button, double_click_ms=gap):
                    host.display.park_pointer()
                    before = self.settled(host, f"before-double-{button}")
                    host.display.run("xdotool", "mousemove", str(pointer[0]), str(pointer[1]))
                    time.sleep(0.15)  # the gesture's own timing: a hand rests before it presses
                    host.display.run("xdotool", "click", "--repeat", "2", "--delay", str(gap),
                                     str(button))
                    now = self.settled(host, f"second-press-double-{button}-{gap}")
                    if harness.changed_pixels(before, now) > 2000:
                        box = menu_box(before, now)
                        self.assertFalse(box[0] <= pointer[0] < box[0] + box[2] and
                                         box[1] <= pointer[1] < box[1] + box[3],
                                         f"a menu at {box} covers the pointer at {pointer}")
                        self.close_menu(host, before)
                    self.assertTrue(program.alive(), program.output())
                    self.assertEqual(program.ini_text(), ini)
                    self.assertEqual(program.opens(), [])
        self.exit_program(host, program, item)


if __name__ == "__main__":
    unittest.main()
