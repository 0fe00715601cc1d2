"""The program installed into a prefix that belongs to root, run by an ordinary user: the
settings go to $XDG_CONFIG_HOME/koropon-navi, and "このフォルダ" and "へるぷ" still reach
the installed program folder and its readme. Needs root (or sudo without a password) for
the install."""
import subprocess
import tempfile
import unittest
from pathlib import Path

import install_common as ic

ROOT = ic.root_command()


@unittest.skipIf(ROOT is None, "needs root or sudo without a password for a root-owned prefix")
class RootOwnedPrefix(unittest.TestCase):
    def setUp(self):
        # Under /tmp, whatever TMPDIR says: every user must be able to reach the prefix.
        self.base = Path(tempfile.mkdtemp(prefix="koropon-prefix-", dir="/tmp"))
        self.base.chmod(0o755)
        self.addCleanup(subprocess.run, [*ROOT, "rm", "-rf", str(self.base)])
        self.prefix = self.base / "usr"
        ic.install(None, self.prefix, sudo=ROOT)
        self.lib = self.prefix / ic.LIB_DIR
        self.display = ic.harness.Display()
        self.addCleanup(self.display.close)
        self.user = ic.UserRun(self.display, [str(self.prefix / "bin" / ic.PROGRAM)])
        self.addCleanup(self.user.close)

    def test_settings_in_config_home_and_folder_commands_reach_the_install(self):
        self.assertEqual(self.lib.stat().st_uid, 0)
        self.assertEqual(self.lib.stat().st_mode & 0o777, 0o755)
        before = sorted(p.name for p in self.lib.iterdir())

        # Started through the link in bin, as a desktop entry or a shell would.
        self.user.start()
        ini = self.user.config / "koropon-navi" / ic.harness.INI_NAME
        ic.harness.wait_for(ini.exists, what=f"the settings file {ini}")

        # (menu button, entry, what opens, whether the entry is a folder command)
        rows = [
            (ic.FOLDER_BUTTON, ic.downs(ic.FOLDER_MENU, ic.THIS_FOLDER), self.lib, True),
            (ic.SETTINGS_BUTTON, ic.downs(ic.SETTINGS_MENU, "へるぷ"),
             self.lib / ic.harness.README_NAME, False),
        ]
        for count, (button, downs, target, folder_command) in enumerate(rows, start=1):
            with self.subTest(target=target.name):
                normal = self.user.icon_shot("icon-normal")
                self.user.choose(button, downs)
                # A folder command shows the busy image for a second; the next entry is
                # chosen once it has ended.
                if folder_command:
                    self.user.wait_busy_cycle(normal)
                self.user.wait_opened(count)
                self.assertEqual(self.user.opened_paths()[count - 1], str(target),
                                 self.user.opened_urls())

        self.user.choose(ic.SETTINGS_BUTTON, ic.downs(ic.SETTINGS_MENU, "終了"))
        self.assertEqual(self.user.proc.wait(30), 0, self.user.text_output())
        self.assertTrue(ini.exists())
        self.assertEqual(sorted(p.name for p in self.lib.iterdir()), before,
                         "the program wrote into its root-owned folder")

    def test_settings_beside_the_install_are_read_and_carried_over(self):
        # A file an earlier version left beside the program, with lines of the user's own.
        old = self.lib / ic.harness.INI_NAME
        text = ("; 手で書いたメモ\n[フォルダ]\nカスタム1=/srv/共有\n\n"
                "[データ]\n起動回数=41\n[よそ]\nキー=値\n")
        subprocess.run([*ROOT, "sh", "-c", f'cat > "{old}"'], input=text.encode(), check=True)
        ini = self.user.config / "koropon-navi" / ic.harness.INI_NAME

        self.user.start()
        ic.harness.wait_for(ini.exists, what=f"the carried-over settings {ini}")
        ic.harness.wait_for(lambda: "起動回数=42" in ini.read_text(), 
                            what="the launch count 42 in the user's copy")
        self.assertEqual(ini.read_text(), text.replace("起動回数=41", "起動回数=42"))
        self.assertEqual(old.read_text(), text, "the file beside the program is never written")
        self.user.choose(ic.SETTINGS_BUTTON, ic.downs(ic.SETTINGS_MENU, "終了"))
        self.assertEqual(self.user.proc.wait(30), 0, self.user.text_output())

        # The next start reads the user's copy, whatever lies beside the program.
        self.user.start()
        ic.harness.wait_for(lambda: "起動回数=43" in ini.read_text(), 
                            what="the launch count 43 in the user's copy")
        self.assertEqual(old.read_text(), text)
        self.user.stop()
        self.assertEqual(self.user.proc.returncode, 0, self.user.text_output())


if __name__ == "__main__":
    ic.main()
