"""The Linux build's memory stays flat with use: after the first 25 folder commands, 400 more
grow its resident memory by at most 100 KB. The commands alternate between two folders that
open (the program's own and the temporary folder), on an XEmbed tray."""
import subprocess
import time
import unittest

import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, E2ECase

WARM_UP, MEASURED = 25, 400
MOST_GROWTH_KB = 100
ENTRIES = ("ころぽん12", "ころぽん2")  # このフォルダ, Temporaryフォルダ


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


@unittest.skipIf(BUILD.wine, "the Linux build's memory")
class MemoryTest(E2ECase):
    def visible(self):
        """The program's windows (a popup menu is made as it opens and goes as it closes)."""
        return {line.split()[0] for line in self.display.tree().splitlines()
                if "ころぽんナビ" in line or "koropon-navi" in line}

    def icon_pixels(self):
        x, y, w, h = self.icon
        # The raw pixels, compared byte for byte: quicker than a picture and its comparison.
        return subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                               "+repage", "rgb:-"], env=self.display.env,
                              capture_output=True).stdout

    def command(self, entry):
        """One folder command through the folder menu, awaited to its end: the menu opened
        and closed, the busy image shown and the normal one back."""
        before = self.visible()
        x, y, w, h = self.icon
        self.display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2),
                         "click", str(FOLDER_BUTTON))
        menu = harness.wait_for(lambda: self.visible() - before, step=0.02,
                                what="the folder menu")
        downs = self.downs(FOLDER_MENU, entry)
        self.display.run("xdotool", "key", "--delay", "20", *(["Down"] * downs), "Return")
        harness.wait_for(lambda: not (menu & self.visible()), step=0.02,
                         what="the folder menu to close")
        harness.wait_for(lambda: self.icon_pixels() != self.normal, step=0.02,
                         what="the busy image")
        harness.wait_for(lambda: self.icon_pixels() == self.normal, step=0.02,
                         what="the normal image to come back")

    def test_memory_stays_flat_over_folder_commands(self):
        program = self.program()
        program.start()
        self.display.park_pointer()
        self.icon = self.display.tray_icons()[0]
        self.normal = self.icon_pixels()
        pid = program.proc.pid
        started = time.monotonic()
        for i in range(WARM_UP):
            self.command(ENTRIES[i % 2])
        after_warm_up = resident_kb(pid)
        for i in range(MEASURED):
            self.command(ENTRIES[i % 2])
        after = resident_kb(pid)
        growth = after - after_warm_up
        print(f"resident memory after {WARM_UP} commands {after_warm_up} KB, after "
              f"{MEASURED} more {after} KB: {growth:+d} KB "
              f"({time.monotonic() - started:.0f} s)")
        self.assertTrue(program.alive(), program.output()[-1500:])
        self.assertLessEqual(growth, MOST_GROWTH_KB)
        self.exit_program(program)
        self.assertEqual(program.proc.returncode, 0)


if __name__ == "__main__":
    unittest.main()
