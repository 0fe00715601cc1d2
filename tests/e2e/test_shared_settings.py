"""The settings file shared with an editor: while a stand-in saves the file in a tight loop,
in place or by rename, the program toggles an option again and again. The file is never
wiped and no save of the editor is lost (at most 1 in 1000), and the program's own toggles
still reach the file. The Linux build's editor is save_loop.py; the Windows build's is the
tests' Windows helper under Wine beside the program (its save-loop command), so that the
file's sharing holds between the two as between two Windows programs."""
import json
import os
import subprocess
import sys
import unittest
from pathlib import Path

import harness
from e2e_case import BUILD, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase

TOGGLES = 20
LAST_SECTION = "[他199]"
# What each build's log says of a toggle that was not stored. The Windows build's log is
# OutputDebugString, which Wine shows on its channel warn+seh (twice, the second time as the
# exception that carries it).
NOT_STORED = 'OutputDebugStringA "koropon.settings: not written: [' if BUILD.wine \
    else "not written: [フォルダ] フルパスをコピー"


def editor(program, mode, stop, report):
    """The editor stand-in, started."""
    if not BUILD.wine:
        return subprocess.Popen(
            [sys.executable, str(Path(__file__).with_name("save_loop.py")), str(program.ini),
             mode, str(stop), str(report), LAST_SECTION])
    native = BUILD.native
    return subprocess.Popen(
        [str(harness.ROOT / "scripts" / "wine-run"), os.environ["KOROPON_E2E_HELPER"],
         "save-loop", native(program.ini), mode, native(stop), native(report), LAST_SECTION],
        env=dict(program.env, WINEDEBUG="-all"), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)


class SharedSettingsTest(E2ECase):
    def toggle_beside(self, program, quiet):
        """Toggles フルパスをコピー while the editor saves. A toggle whose write gave up shows
        a notice at the icon for some seconds: the next menu waits for it to go (the screen
        as `quiet`, the icon alone). A notice may still come after that wait, from the toggle
        before (its write gives up once its menu has closed), and stand in the picture taken
        before this menu: the screen then changes back only once the notice has gone, so the
        toggle is done when the screen is as `quiet` again, the menu closed."""
        self.await_screen(quiet, "quiet", fewer_than=500, what="no notice on the screen")
        try:
            self.toggle(SETTINGS_BUTTON, SETTINGS_MENU, "フルパスをコピー")
        except TimeoutError as waited:
            self.await_screen(quiet, "quiet", fewer_than=500,
                              what=f"the menu and any notice to go ({waited})")

    def test_an_editor_saving_in_a_tight_loop(self):
        for mode in ("in-place", "rename"):
            with self.subTest(mode=mode):
                program = self.program(f"editor-{mode}")
                sections = {"フォルダ": {"カスタム1": str(program.dir)}, "データ": {"起動回数": "41"}}
                sections.update({f"他{i}": {"key": "x" * 100} for i in range(200)})
                program.write_ini(sections)
                if BUILD.wine:
                    program.env["WINEDEBUG"] = program.env.get("WINEDEBUG", "-all") + ",warn+seh"
                program.start()
                # The launch is counted before the editor starts: an editor's save made on a
                # text read before the count landed would put 41 back, as a real editor does.
                self.await_launch_count(program, "42")
                self.display.park_pointer()
                quiet = self.settle("quiet")
                stop, report = program.dir / "stop-editor", program.dir / "editor.json"
                saver = editor(program, mode, stop, report)
                self.addCleanup(harness.end_process, saver)
                # The editor saves before the first toggle.
                harness.wait_for(lambda: program.ini_value("エディタ", "保存"),
                                 what="the editor's first save")
                for _ in range(TOGGLES):
                    self.toggle_beside(program, quiet)
                stop.touch()
                self.assertEqual(saver.wait(60), 0, "the editor stand-in failed")
                result = json.loads(report.read_text())
                print(f"{mode}: {result}")
                self.assertEqual(result["wiped"], 0, result)
                self.assertLessEqual(result["lost"], result["saves"] // 1000, result)
                self.assertGreaterEqual(result["saves"], 1000, result)
                # After the editor: its last save and every other line are there, and the
                # program's next toggle is stored.
                self.assertEqual(program.ini_value("エディタ", "保存"), str(result["saves"]))
                self.assertEqual(program.ini_value("データ", "起動回数"), "42")
                self.assertIn(LAST_SECTION, program.ini_text())
                # A toggle whose write gave up keeps the mark the file holds, but an editor's
                # save made on a text read before a toggle landed puts the old value back
                # (its save wins): the first toggle now may store the value the file holds
                # already, the second then changes it.
                refused = program.output().count(NOT_STORED)
                print(f"{mode}: toggles not stored while the editor saved: {refused} of {TOGGLES}")
                self.assertLess(refused, TOGGLES, "no toggle was stored while the editor saved")
                before = program.ini_value("フォルダ", "フルパスをコピー")
                for _ in range(2):
                    self.toggle_beside(program, quiet)
                    try:
                        harness.wait_for(lambda: program.ini_value("フォルダ", "フルパスをコピー")
                                         != before, what="the toggle after the editor")
                        break
                    except TimeoutError:
                        pass
                self.assertNotEqual(program.ini_value("フォルダ", "フルパスをコピー"), before)
                self.exit_program(program)
                self.assertEqual(program.proc.returncode, 0, program.output())


if __name__ == "__main__":
    unittest.main()
