"""The Windows build with text its ANSI code page (932 here) cannot hold: a program folder
and a custom folder outside Shift_JIS, an earlier version's Shift_JIS settings file, and a
file at a drive's root copied to the clipboard."""
import os
import shutil
import tempfile
import unittest
from pathlib import Path

import builds
import harness
import test_custom_folders
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase



def settings_text(program):
    """The settings file's text in whichever form it has: UTF-16LE with a byte-order mark,
    or the ANSI code page."""
    data = program.ini.read_bytes()
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le")
    return data.decode("cp932")


def stored(program, section, key):
    current = None
    for line in settings_text(program).splitlines():
        if line.startswith("["):
            current = line[1:line.index("]")]
        elif current == section and line.split("=", 1)[0] == key:
            return line.split("=", 1)[1]
    return None


@unittest.skipUnless(BUILD.wine, "the ANSI code page is the Windows build's")
class WindowsTextTest(E2ECase):
    # The picker's steps of the custom-folder tests (a name for their class here would make
    # this module run those tests too).
    open_picker = test_custom_folders.CustomFoldersTest.open_picker
    type_into_picker = test_custom_folders.CustomFoldersTest.type_into_picker
    menu_rows = test_custom_folders.CustomFoldersTest.menu_rows
    assertChangedOnlyIn = test_custom_folders.CustomFoldersTest.assertChangedOnlyIn
    save_band = test_custom_folders.CustomFoldersTest.save_band

    def test_program_folder_outside_shift_jis_counts_its_launches(self):
        workdir = harness.temp_workdir(BUILD, "cafe") / "Café 한국"
        program = self.program(workdir=workdir)
        for count in (1, 2, 3):
            program.start()
            harness.wait_for(lambda: program.ini.exists() and
                             stored(program, "データ", "起動回数") == str(count),
                             what=f"起動回数={count}")
            self.exit_program(program)
            program.stop()
        # Japanese names and a number fit the code page: the file stays Shift_JIS.
        self.assertEqual(program.ini.read_bytes(),
                         "[データ]\r\n起動回数=3\r\n".encode("cp932"))

    def test_custom_folder_outside_shift_jis(self):
        program = self.program()
        # Outside the temporary folder: the picker's tree lists every folder it walks
        # through, and a test file system that does not answer may be mounted there.
        base = Path(tempfile.mkdtemp(prefix="text-", dir=harness.artifacts_dir(BUILD)))
        self.addCleanup(shutil.rmtree, base, True)
        chosen = base / "한국어 폴더"
        chosen.mkdir()
        program.start()
        folder_before, folder_rect = self.menu_shot(FOLDER_BUTTON, "text-unset-folder-menu")
        settings_before, settings_rect = self.menu_shot(SETTINGS_BUTTON, "text-unset-settings-menu")
        folder_band = self.entry_band(FOLDER_BUTTON, FOLDER_MENU, "ころぽん8")
        settings_band = self.entry_band(SETTINGS_BUTTON, SETTINGS_MENU, "設定0")

        window = self.open_picker(1)
        self.shot("text-picker")
        self.type_into_picker(window, chosen)
        self.shot("text-picker-typed")
        self.display.keys("Return")
        harness.wait_for(lambda: window not in self.display.visible_windows("フォルダーの参照"),
                         what="the picker to close")
        value = program.native(chosen)
        harness.wait_for(lambda: stored(program, "フォルダ", "カスタム1") == value,
                         what="カスタム1 in the settings file")
        # The file went over to UTF-16LE, the launch count kept.
        self.assertTrue(program.ini.read_bytes().startswith(b"\xff\xfe"))
        self.assertEqual(stored(program, "データ", "起動回数"), "1")

        folder_after, _ = self.menu_shot(FOLDER_BUTTON, "text-set-folder-menu")
        settings_after, _ = self.menu_shot(SETTINGS_BUTTON, "text-set-settings-menu")
        self.assertChangedOnlyIn(folder_before, folder_after, folder_rect, [folder_band],
                                 "folder menu")
        self.assertChangedOnlyIn(settings_before, settings_after, settings_rect,
                                 [settings_band], "settings menu")
        # 한국어 폴더[任意設定] and 한국어 폴더[設定/変更], to be looked at.
        self.save_band(folder_after, folder_rect, folder_band, "text-korean-folder-caption")
        self.save_band(settings_after, settings_rect, settings_band, "text-korean-settings-caption")

        since = program.opens()
        self.folder_command(program, "ころぽん8")
        self.assertOpens(program, [harness.Open("default", value)], since)
        # The next start reads it back.
        self.exit_program(program)
        program.stop()
        program.start()
        self.assertEqual(stored(program, "フォルダ", "カスタム1"), value)
        since = program.opens()
        self.folder_command(program, "ころぽん8")
        self.assertOpens(program, [harness.Open("default", value)], since)

    def test_custom_folder_over_260_characters_is_shown_and_opens(self):
        program = self.program()
        folder = Path(tempfile.mkdtemp(prefix="long-", dir=harness.artifacts_dir(BUILD)))
        self.addCleanup(shutil.rmtree, folder, True)
        for i in range(6):
            folder /= f"{i}-a-folder-with-a-rather-long-name-of-fifty-letters"
        folder /= "深い"
        folder.mkdir(parents=True)
        value = program.native(folder)
        self.assertGreater(len(value), 300)
        program.write_ini({"フォルダ": {"カスタム2": value}})
        # Wine's shell hands a folder to explorer.exe, which it looks for in the program's
        # folder first: the helper there records the path it is given, whole.
        shutil.copy(os.environ["KOROPON_E2E_HELPER"], program.dir / "explorer.exe")
        record = program.dir / "explorer.log"
        program.start()
        _, rect = self.menu_shot(FOLDER_BUTTON, "text-long-folder-menu")
        band = self.entry_band(FOLDER_BUTTON, FOLDER_MENU, "ころぽん9")
        # 深い[任意設定], to be looked at.
        self.save_band(self.out / f"{BUILD}-text-long-folder-menu.png", rect, band,
                       "text-long-folder-caption")
        # Not folder_command: after Wine's explorer is handed a path this long, Wine's tray
        # shows the icon's place black for a moment, which the icon check would take for a
        # wrong image. What this test is about is the stored, shown and opened path.
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん9")
        # Wine's trace of the request shortens a long path: it shows one default open of
        # the folder, and the explorer's record the path the shell was given.
        opens = harness.wait_for(program.opens, what="the open request")
        self.assertEqual([o.kind for o in opens], ["default"])
        # The explorer's start ends the request, and on a loaded machine it comes later.
        harness.wait_for(lambda: "trace:exec:SHELL_execute retval 33" in program.output(),
                         what="the request's success", timeout=30)
        harness.wait_for(lambda: record.exists() and record.read_bytes().endswith(b"\n"),
                         what="the explorer's record of its start")
        self.assertEqual(record.read_text(encoding="utf-8").splitlines(), ["--", value])
        self.assertEqual(stored(program, "フォルダ", "カスタム2"), value)

    def test_shift_jis_file_gains_a_key_and_keeps_every_other_byte(self):
        program = self.program()
        before = "[フォルダ]\r\nカスタム1=C:\\表示\\ソフト\r\n[データ]\r\n起動回数=5\r\n"
        program.ini.write_bytes(before.encode("cp932"))
        program.start()
        harness.wait_for(lambda: stored(program, "データ", "起動回数") == "6", what="起動回数=6")
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "フルパスをコピー")
        harness.wait_for(lambda: stored(program, "フォルダ", "フルパスをコピー") == "True",
                         what="フルパスをコピー=True")
        after = ("[フォルダ]\r\nカスタム1=C:\\表示\\ソフト\r\nフルパスをコピー=True\r\n"
                 "[データ]\r\n起動回数=6\r\n")
        self.assertEqual(program.ini.read_bytes(), after.encode("cp932"))
        self.assertFalse(program.ini.with_name(program.ini.name + ".writing").exists())

    def test_file_at_a_drive_root_opens_the_drive(self):
        program = self.program()
        drive = program.dir / "drive-x"
        drive.mkdir()
        (drive / "report.txt").write_text("x")
        prefix = builds.wine_prefix(program.env)
        link = prefix / "dosdevices" / "x:"
        if link.is_symlink() or link.exists():
            link.unlink()
        os.symlink(drive, link)
        self.addCleanup(link.unlink)
        program.start()
        self.display.set_clipboard("X:\\report.txt")
        self.folder_command(program, "ころぽん13")
        self.assertOpens(program, [harness.Open("default", "X:\\")])
        # Wine's explorer window on the drive (titled with its label and " (X:)") shows the
        # drive's files; it takes the keyboard when it comes, so it is awaited before the
        # next menu.
        harness.wait_for(lambda: any(name.endswith("(X:)")
                                     for name in self.display.window_names().values()),
                         timeout=30, what="Wine's explorer window on X:")
        self.shot("text-drive-root-opened")
        # A drive that is not there opens nothing.
        since = program.opens()
        self.display.set_clipboard("Q:\\report.txt")
        self.folder_command(program, "ころぽん13")
        self.assertOpens(program, [], since)


if __name__ == "__main__":
    unittest.main()
