"""Windows build: a settings file carried between systems of different code pages keeps
every value. A Shift_JIS file from a Japanese system, started on a Western one (code page
1252), is read right and moved whole to the Unicode form by its first write; carried back to
the Japanese system, it is read there as well. A file whose bytes no form holds is left as it
was, and the program says so at its icon."""
import unittest

import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, E2ECase

WESTERN = "en_US.UTF-8"
CUSTOM = "C:\\Data\\日本語"
# The Japanese system's file: the user's custom folder and option, a launch count, a
# comment and a key of the user's own.
JAPANESE_FILE = ("; メモ\r\n[フォルダ]\r\nカスタム1=" + CUSTOM + "\r\nフルパスをコピー=True\r\n"
                 "いつでもフォルダを開く=False\r\n自分のキー=残す\r\n[データ]\r\n起動回数=41\r\n")


def unicode_text(program):
    data = program.ini.read_bytes()
    if not data.startswith(b"\xff\xfe"):
        return None
    return data[2:].decode("utf-16-le")


@unittest.skipUnless(BUILD.wine, "the Windows build's code pages")
class CarriedSettingsTest(E2ECase):
    def start_in(self, program, locale):
        if locale:
            program.env["KOROPON_WINE_LOCALE"] = locale
        else:
            program.env.pop("KOROPON_WINE_LOCALE", None)
        program.start()

    def assertCustomFolderCopied(self, program, where):
        """The custom folder, read from the file, is what its entry copies (the copy
        option, read from the file too, is on; opening is off)."""
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん8")
        harness.wait_for(lambda: self.display.clipboard() == CUSTOM, 
                         what=f"{CUSTOM} on the clipboard ({where}); "
                              f"it holds {self.display.clipboard()!r}")

    def test_a_japanese_file_on_a_western_system_and_back(self):
        program = self.program()
        program.ini.write_bytes(JAPANESE_FILE.encode("cp932"))
        for turn, (locale, count) in enumerate(((WESTERN, "42"), (None, "43"))):
            where = "on code page 1252" if locale else "back on code page 932"
            with self.subTest(where):
                self.start_in(program, locale)
                self.assertCustomFolderCopied(program, where)
                self.exit_program(program)
                program.stop()
                text = harness.wait_for(lambda: unicode_text(program), what="the Unicode form")
                expected = JAPANESE_FILE.replace("起動回数=41", f"起動回数={count}")
                self.assertEqual(text, expected)

    def test_a_file_no_form_holds_is_left_as_it_was(self):
        program = self.program()
        # A lead byte with no second byte, in a Japanese file started on a Western system.
        broken = "[データ]\r\n起動回数=7\r\n".encode("cp932") + b"; \x81 \r\n"
        program.ini.write_bytes(broken)
        self.start_in(program, WESTERN)
        # The balloon at the icon: a window of Wine's shell that the icon's own image is not.
        before = self.display.screenshot(self.scratch("before-notice"))
        harness.wait_for(lambda: self.display.changed_pixels(before, self.display.screenshot(
            self.scratch("notice"))) > 2000, what="the notice at the icon")
        self.shot("settings-left-alone")
        self.exit_program(program)
        program.stop()
        self.assertEqual(program.ini.read_bytes(), broken)


if __name__ == "__main__":
    unittest.main()
