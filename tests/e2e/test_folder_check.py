"""The Linux build's folder check as a user meets it after a share stops answering: the
check held by the share is not waited for again, the next folder opens at once through a
checker of its own, later clicks use that same checker (no new process per click), and the
program still ends at once; the held checker goes when the share does."""
import os
import unittest

import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, E2ECase
from harness import children
from test_end_states import END_BUDGET, HUNG_FS, processes_of


def two_checkers(program):
    """The program's children when they are two, else None."""
    now = sorted(children(program.proc.pid))
    return now if len(now) == 2 else None


@unittest.skipIf(BUILD.wine, "the Linux build's checker processes")
@unittest.skipUnless(HUNG_FS and os.path.exists("/dev/fuse"), "needs FUSE (fuse3)")
class FolderCheckTest(E2ECase):
    def test_a_folder_opens_after_a_share_that_never_answers(self):
        # (An ASCII folder name: the private bus's address is made from it.)
        program = self.program("hung-then-local")
        unmount = harness.mount_hung_file_system(self, program.dir / "nas")
        local = program.dir / "書類"
        local.mkdir()
        program.write_ini({"フォルダ": {"カスタム1": str(program.dir / "nas" / "共有"),
                                       "カスタム2": str(local)}})
        program.start()
        # The share's folder: nothing is opened once the check's budget has passed. (Its
        # balloon then covers a part of the icon, so the icon's images are not watched.)
        self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん8")
        harness.wait_for(lambda: "no answer in time" in program.output(), timeout=30,
                         what="the share's folder refused", seen=program.output)
        self.assertEqual(program.opens(), [])
        held = sorted(children(program.proc.pid))
        self.assertEqual(len(held), 1, "the checker the share holds")

        for turn in range(3):
            with self.subTest(turn=turn):
                since = program.opens()
                self.choose(FOLDER_BUTTON, FOLDER_MENU, "ころぽん9")
                self.assertOpens(program, self.expected_open("default", str(local)), since)
                # The held checker and one more, the same at every click. (A process of the
                # open's own start may still be about for a moment.)
                checkers = harness.wait_for(
                    lambda: two_checkers(program), timeout=10,
                    what="the held checker and the answering one",
                    seen=lambda: f"children {children(program.proc.pid)}, held {held}")
                self.assertTrue(set(held) < set(checkers), f"checkers {checkers}, held {held}")
                if turn == 0:
                    answering = checkers
                self.assertEqual(checkers, answering, "a new checker came for a later click")

        self.exit_program(program)
        self.assertEqual(program.wait_exit(END_BUDGET), 0, program.output())
        self.assertTrue(processes_of(program.dir), "the share no longer holds its checker")
        unmount()
        harness.wait_for(lambda: not processes_of(program.dir), timeout=20,
                         what="the held checker to end with the share",
                         seen=lambda: f"{processes_of(program.dir)}")


if __name__ == "__main__":
    unittest.main()
