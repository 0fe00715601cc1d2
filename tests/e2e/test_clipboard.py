"""The clipboard at its edges: an owner that never answers costs the folder entries nothing
and the clipboard entry gives up soon (Linux); a file copied in the file manager counts as
its path, so クリップボードにコピーされたフォルダ opens the file's folder (Linux: a
text/uri-list; Windows: CF_HDROP)."""
import os
import subprocess
import time
import unittest
import urllib.parse

import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, E2ECase

# Far below the fifteen seconds of Qt's three five-second waits, far above the read's budget
# and the one-second pause: this tells a freeze from a wait that gives up.
NO_FREEZE = 4.0


class ClipboardTest(E2ECase):
    def report(self, program):
        folder = program.dir / "フォルダ" / "報告 2024"
        folder.mkdir(parents=True)
        report = folder / "report#1.txt"
        report.write_text("x")
        return folder, report

    def opened_after(self, program, entry):
        """Picks a folder entry that opens something and awaits the end of its command;
        returns the seconds from the pick to its first open request."""
        normal = self.icon_shot("normal", settled=True)
        since = program.opens()
        self.choose(FOLDER_BUTTON, FOLDER_MENU, entry)
        picked = time.monotonic()
        harness.wait_for(lambda: len(program.opens()) > len(since), timeout=30,
                         step=0.02, what=f"{entry} to open")
        took = time.monotonic() - picked
        self.wait_busy_cycle(normal)
        return took

    @unittest.skipIf(BUILD.wine, "an X client owns the Linux build's clipboard")
    def test_owner_that_never_answers(self):
        program = self.program()
        folder, _ = self.report(program)
        program.start()
        owner = subprocess.Popen([os.environ["KOROPON_E2E_HELPER"]], env=self.display.env,
                                 stdout=subprocess.PIPE, text=True)
        self.addCleanup(harness.end_process, owner)
        self.assertEqual(owner.stdout.readline().strip(), "ready")

        since = program.opens()
        took = self.opened_after(program, "ころぽん0")
        self.assertOpens(program, [harness.Open("default", "/")], since)
        self.assertLess(took, NO_FREEZE, "a folder entry waited for the clipboard")

        # The clipboard entry gives up: nothing to open, and the program answers at once.
        normal = self.icon_shot("normal", settled=True)
        since = program.opens()
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん13")
        picked = time.monotonic()
        self.wait_busy_cycle(normal)
        self.assertLess(time.monotonic() - picked, NO_FREEZE + 1, "the clipboard read froze")
        self.assertOpens(program, [], since)
        self.assertEqual(owner.poll(), None, "the owner ended early")

        # Once the owner is gone the clipboard works again.
        harness.end_process(owner)
        self.display.set_clipboard(str(folder))
        since = program.opens()
        self.opened_after(program, "ころぽん13")
        self.assertOpens(program, [harness.Open("default", str(folder))], since)

    def test_copied_file_opens_its_folder(self):
        program = self.program()
        folder, report = self.report(program)
        program.start()
        if not BUILD.wine:
            # As a file manager copies it: a percent-escaped URI list, and a host-less URI
            # given as text too.
            uri = "file://" + urllib.parse.quote(str(report))
            self.display.set_clipboard(f"{uri}\r\n", "text/uri-list")
        else:
            done = subprocess.run([str(harness.ROOT / "scripts" / "wine-run"),
                                   os.environ["KOROPON_E2E_HELPER"], "drop",
                                   program.native(report)],
                                  env=program.env, capture_output=True, timeout=60)
            self.assertEqual(done.returncode, 0, "the helper could not put the files there")
        since = program.opens()
        self.folder_command(program, "ころぽん13")
        self.assertOpens(program, [harness.Open("default", program.native(folder))], since)
        if not BUILD.wine:
            self.display.set_clipboard("file://" + urllib.parse.quote(str(report)))
            since = program.opens()
            self.folder_command(program, "ころぽん13")
            self.assertOpens(program, [harness.Open("default", str(folder))], since)


if __name__ == "__main__":
    unittest.main()
