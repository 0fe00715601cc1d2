"""Windows build: settings in a program folder that cannot be written are used. They are
read there; the first write goes to %APPDATA%\\koropon-navi\\ with every line carried over,
and from then on that copy is the one read and written."""
import subprocess
import unittest

import harness
from builds import wine_prefix
from e2e_case import BUILD, E2ECase

SETTINGS = ("; メモ\r\n[フォルダ]\r\nカスタム1=C:\\Data\r\nフルパスをコピー=True\r\n"
            "[データ]\r\n起動回数=5\r\n")


@unittest.skipUnless(BUILD.wine, "the Windows build's user folder")
class LockedFolderTest(E2ECase):
    def lock(self, folder):
        """Makes a folder that nobody, root included, can write (the tests may run as root,
        whom no permission stops)."""
        done = subprocess.run(["chattr", "+i", str(folder)], capture_output=True)
        if done.returncode != 0:
            self.skipTest(f"chattr +i is not possible here: {done.stderr.decode().strip()}")
        self.addCleanup(subprocess.run, ["chattr", "-i", str(folder)], capture_output=True)

    def user_copy(self, program):
        found = list((wine_prefix(program.env) / "drive_c" / "users").glob(
            f"*/AppData/Roaming/koropon-navi/{harness.INI_NAME}"))
        return found[0] if found else None

    def test_the_first_write_goes_to_the_users_folder(self):
        program = self.program()
        program.ini.write_bytes(SETTINGS.encode(program.encoding))
        program.output_log.touch()  # the harness's own log, made while it still can be
        self.lock(program.dir)
        for count in ("6", "7"):
            with self.subTest(count=count):
                program.start()
                copy = harness.wait_for(lambda: self.user_copy(program),
                                        what="the settings in the user's folder")
                expected = SETTINGS.replace("起動回数=5", f"起動回数={count}")
                harness.wait_for(
                    lambda: copy.read_bytes().decode(program.encoding) == expected,
                    what=f"the copy with the count {count}; it holds "
                         f"{copy.read_bytes().decode(program.encoding)!r}")
                self.exit_program(program)
                program.stop()
        self.assertEqual(program.ini.read_bytes(), SETTINGS.encode(program.encoding))


if __name__ == "__main__":
    unittest.main()
