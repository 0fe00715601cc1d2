"""The folder menu as a user meets it: each entry opens its folder, copies its path or
both, as the three marks say; the busy image; the clipboard folder; clipboard text and
settings that must never reach the shell; the Control Panel, Recycle Bin and readme."""
import shutil
import time
import unittest

import harness
from e2e_case import (BUILD, FOLDER_BUTTON, FOLDER_MENU, ICON_CHANGE, SETTINGS_BUTTON,
                      SETTINGS_MENU, E2ECase)

# What the system lookups give in each build (the Linux build's mapping, Wine's folders).
WINDOWS_FOLDER = BUILD.windows_folder
SYSTEM_FOLDER = BUILD.system_folder
SENTINEL = "clipboard before the command"


def marks(copy=False, always=False, explorer=False):
    text = lambda on: "True" if on else "False"
    return {"フルパスをコピー": text(copy), "いつでもフォルダを開く": text(always),
            "エクスプローラ": text(explorer)}


class FolderEntriesTest(E2ECase):
    def start_with(self, folders=None, name=None):
        program = self.program(name)
        if folders is not None:
            program.write_ini({"フォルダ": folders})
        return program.start()

    def japanese_folder(self, program, *parts):
        folder = program.dir.joinpath("フォルダ", *(parts or ("日本語",)))
        folder.mkdir(parents=True, exist_ok=True)
        return folder

    def test_each_mark_combination(self):
        # Copy, always open, explorer view → the entry picked, what the clipboard then
        # holds (None: untouched) and how the folder is opened (None: not at all). The rows
        # follow the folder command's table; each picks another entry.
        rows = [
            ("off-either-off", marks(), "ころぽん12", lambda p: p.native(p.dir), False, "default"),
            ("off-either-on", marks(always=True, explorer=True), "ころぽん0",
             lambda p: WINDOWS_FOLDER, False, "explore"),
            ("on-off-either", marks(copy=True, explorer=True), "ころぽん1",
             lambda p: SYSTEM_FOLDER, True, None),
            ("on-on-off", marks(copy=True, always=True), "ころぽん8",
             lambda p: p.native(self.japanese_folder(p)), True, "default"),
            ("on-on-on", marks(copy=True, always=True, explorer=True), "ころぽん12",
             lambda p: p.native(p.dir), True, "explore"),
        ]
        for name, settings, entry, folder, copies, opens in rows:
            with self.subTest(row=name):
                program = self.program(f"marks-{name}")
                try:
                    custom = program.native(self.japanese_folder(program))
                    program.write_ini({"フォルダ": dict(settings, カスタム1=custom)})
                    path = folder(program)
                    program.start()
                    self.display.set_clipboard(SENTINEL)
                    self.folder_command(program, entry)
                    self.assertEqual(self.display.clipboard(), path if copies else SENTINEL)
                    self.assertOpens(program, self.expected_open(opens, path) if opens else [])
                finally:
                    # The next row's program must not meet this one.
                    program.close()

    def test_busy_image_shows_and_goes_back(self):
        # Copy only, of an unset custom folder: nothing is opened, the icon still shows the
        # busy image for a while and the normal one again after it.
        program = self.start_with(marks(copy=True))
        normal = self.icon_shot("normal", settled=True)
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん9")
        started = time.monotonic()
        busy, after = self.wait_busy_cycle(normal)
        elapsed = time.monotonic() - started
        for picture, name in ((normal, "normal"), (busy, "busy"), (after, "after")):
            shutil.copy(picture, self.out / f"{BUILD}-icon-{name}.png")
        self.assertGreater(harness.changed_pixels(normal, busy), ICON_CHANGE)
        if not BUILD.wine:
            self.assertEqual(harness.changed_pixels(normal, after), 0)
        # About a second: never a flash, never stuck (the wait itself bounds it above).
        self.assertGreater(elapsed, 0.5)
        self.assertEqual(self.display.clipboard(), "")
        self.assertOpens(program, [])

    def test_clipboard_folder_of_a_copied_file(self):
        program = self.program()
        folder = self.japanese_folder(program, "報告")
        report = folder / "report.txt"
        report.write_text("x")
        program.start()
        # A copied file path gives its folder.
        self.display.set_clipboard(program.native(report))
        self.folder_command(program, "ころぽん13")
        self.assertOpens(program, [harness.Open("default", program.native(folder))])
        # Quoted, with copying and always-open switched on at run time: the clipboard then
        # holds the folder, and the folder opens.
        for option in ("フルパスをコピー", "いつでもフォルダを開く"):
            self.toggle(SETTINGS_BUTTON, SETTINGS_MENU, option)
        since = program.opens()
        self.display.set_clipboard(f'"{program.native(report)}"')
        self.folder_command(program, "ころぽん13")
        self.assertEqual(self.display.clipboard(), program.native(folder))
        self.assertOpens(program, [harness.Open("default", program.native(folder))], since)
        # A folder whose name lies outside Shift_JIS: the Windows build must hand the shell
        # its wide path.
        korean = self.japanese_folder(program, "한국어 폴더")
        since = program.opens()
        self.display.set_clipboard(program.native(korean / "메모.txt"))
        self.folder_command(program, "ころぽん13")
        self.assertEqual(self.display.clipboard(), program.native(korean))
        self.assertOpens(program, [harness.Open("default", program.native(korean))], since)

    def test_hostile_clipboard_opens_nothing(self):
        program = self.program()
        marker = program.dir / "ran.txt"
        tools = program.dir / "tools"
        tools.mkdir()
        # Programs that leave a marker when run: nothing may ever run them.
        plain, suffixed = tools / "run-me", tools / ("run-me.bat" if BUILD.wine else
                                                    "run-me.sh")
        plain.write_text(f"#!/bin/sh\necho ran > '{marker}'\n")
        suffixed.write_text(f"echo ran > {program.native(marker)}\r\n" if BUILD.wine
                            else f"#!/bin/sh\necho ran > '{marker}'\n")
        for script in (plain, suffixed):
            script.chmod(0o755)
        # Copy and always-open on: the copy shows what the program made of the clipboard
        # (so the data did reach it), and the open is still tried.
        program.write_ini({"フォルダ": marks(copy=True, always=True)})
        program.start()
        windows = BUILD.wine
        root = "C:\\" if windows else "/"
        megabyte = root + "a" * (1 << 20)
        png = self.icon_shot("clipboard-image").read_bytes()
        # Clipboard content, its type, the folder entry the clipboard rule makes of it, and
        # whether that is opened (a copied file's folder is opened, the file never is). The
        # copy replaces the clipboard only with an absolute folder path: otherwise the user's
        # clipboard stays as it was.
        rows = [
            ("url", "https://example.com/index.html", "UTF8_STRING",
             "" if windows else "https://example.com", False),
            # A local file URI is the path it names (a file manager's copy, as text).
            ("folder url", "file:///etc/", "UTF8_STRING",
             "file:///etc/" if windows else "/etc/", not windows),
            ("remote file url", "file://server/etc/", "UTF8_STRING", "file://server/etc/",
             False),
            ("program", program.native(plain), "UTF8_STRING", program.native(plain), False),
            ("program with suffix", program.native(suffixed), "UTF8_STRING",
             program.native(tools), True),
            ("settings uri", "ms-settings:display", "UTF8_STRING", "ms-settings:display",
             False),
            ("1 MB of text", megabyte, "UTF8_STRING", megabyte, False),
            ("binary data", png, "image/png", "", False),
        ]
        absolute = (lambda path: len(path) > 2 and path[1:3] == ":\\") if windows else (
            lambda path: path.startswith("/"))
        for name, content, target, entry, opens in rows:
            with self.subTest(row=name):
                since = program.opens()
                self.display.set_clipboard(content, target)
                self.folder_command(program, "ころぽん13")
                if absolute(entry):
                    copied = self.display.clipboard()
                    # (Compared as a whole, shown in part: one row is a megabyte long.)
                    self.assertTrue(copied == entry,
                                    f"copied {copied[:60]!r}…, not {entry[:60]!r}…")
                else:
                    offered = self.display.clipboard("TARGETS")
                    self.assertIn(target, offered, "the clipboard was replaced")
                    if isinstance(content, str):
                        self.assertEqual(self.display.clipboard(target), content)
                self.assertOpens(program, [harness.Open("default", entry)] if opens else [],
                                 since)
                self.assertFalse(marker.exists(), "a program on the clipboard was run")
        # Still at work afterwards.
        since = program.opens()
        self.display.set_clipboard(program.native(tools))
        self.folder_command(program, "ころぽん13")
        self.assertOpens(program, [harness.Open("default", program.native(tools))], since)
        self.assertEqual(len(self.display.tray_icons()), 1)

    def test_hostile_settings(self):
        program = self.program()
        japanese = self.japanese_folder(program, "写真", "二〇〇一年")
        readme = program.dir / harness.README_NAME
        base = program.native(program.dir) + program.separator
        long_path = base + ("長い名前のフォルダ" + program.separator) * 40
        long_path = long_path[:299].rstrip(program.separator) + "x"
        url = "https://example.com/folder/"
        stored = {"カスタム1": url, "カスタム2": program.native(readme),
                  "カスタム3": long_path, "カスタム4": program.native(japanese)}
        self.assertEqual(len(long_path), 300)
        program.write_ini({"フォルダ": dict(marks(copy=True, always=True), **stored)})
        program.start()
        self.menu_shot(FOLDER_BUTTON, "hostile-settings-folder-menu")
        # Only an existing absolute folder is opened; the copy happens in every case, with
        # the whole stored text.
        for n, opens in ((1, False), (2, False), (3, False), (4, True)):
            value = stored[f"カスタム{n}"]
            with self.subTest(folder=n, value=value[:60]):
                since = program.opens()
                self.folder_command(program, f"ころぽん{7 + n}")
                self.assertEqual(self.display.clipboard(), value)
                self.assertOpens(program, [harness.Open("default", value)] if opens else [],
                                 since)
        if BUILD.wine:
            # The folder window of Wine's explorer is titled with the folder's name.
            harness.wait_for(lambda: "二〇〇一年" in self.display.window_names().values(),
                             timeout=30, what="an explorer window on 二〇〇一年")
            self.shot("explorer-window")

    def test_shell_folders_and_help(self):
        program = self.program()
        # The Linux build starts the desktop's settings program: the test desktop is Xfce,
        # whose program is a recording stand-in.
        program.env["XDG_CURRENT_DESKTOP"] = "XFCE"
        # Copying on, opening off: the folder command below opens no window.
        program.write_ini({"フォルダ": marks(copy=True)})
        program.start()
        readme = program.native(program.dir / harness.README_NAME)
        # The icon's upper half: under Wine the shell folders do not open (its
        # Shell.Application.Open is a stub), and the notice that says so points at the
        # icon's lower left corner.
        x, y, w, h = self.display.tray_icons()[0]
        upper = (x, y, w, h // 2)
        # A folder command first. Its busy image is what these commands must never show; and
        # its two changes of the image have the shell draw the icon anew. Wine's shell can
        # draw a new icon first at the size it had before the panel laid it out, and the
        # panel then shows that drawing beside the one at the final size (a second image,
        # offset, in the icon's upper half) until the icon is next drawn, as a notice at the
        # icon has it drawn: such a picture is no normal image to compare with.
        busy = harness.crop(self.folder_command(program, "ころぽん0"), (0, 0, w, h // 2),
                            self.scratch("icon-busy-upper"))
        rows = [
            (FOLDER_BUTTON, FOLDER_MENU, "開く3",
             harness.Open("shell-folder", 3) if BUILD.wine
             else harness.Open("settings", "xfce4-settings-manager")),
            (FOLDER_BUTTON, FOLDER_MENU, "開く10",
             harness.Open("shell-folder", 10) if BUILD.wine
             else harness.Open("default", "trash:///")),
            (SETTINGS_BUTTON, SETTINGS_MENU, "へるぷ", harness.Open("default", readme)),
        ]
        for button, menu, entry, expected in rows:
            with self.subTest(entry=entry):
                since = program.opens()
                normal = self.display.settled_region_shot(self.scratch(f"icon-normal-{entry}"),
                                                         upper)
                self.assertGreater(harness.changed_pixels(normal, busy), ICON_CHANGE,
                                   "the upper halves of the two images are not told apart")
                self.choose(button, menu, entry)
                self.assertOpens(program, [expected], since)
                # These commands never show the busy image (the same bound as the busy
                # cycle's: Wine may redraw an icon's edges a little). A folder command shows
                # it before it opens, for a second: the shell would draw it within the
                # pause's second and a little more.
                changes = []

                def normal_image():
                    now = self.display.region_shot(self.scratch(f"icon-now-{entry}"), upper)
                    changes.append(harness.changed_pixels(normal, now))
                    return changes[-1] <= ICON_CHANGE
                harness.observe(normal_image, 1.2, f"the normal image after {entry}",
                                seen=lambda: f"{changes[-1]} pixels changed from it")
        self.assertTrue(program.alive())


if __name__ == "__main__":
    unittest.main()
