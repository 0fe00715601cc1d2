"""Memory stays flat with use: after the first 25 folder commands, 400 more grow the
program's resident memory by at most 100 KB, in each build. The commands alternate between
two folders (the program's own and the temporary folder), on an XEmbed tray. The Linux build
opens them; the Windows build under Wine only copies their paths, as every opening would
start another window of Wine's file manager, and its figure is that of the Wine process that
runs the .exe."""
import subprocess
import time
import unittest

import builds
import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, E2ECase

WARM_UP, MEASURED = 25, 400
MOST_GROWTH_KB = 100
ENTRIES = ("ころぽん12", "ころぽん2")  # このフォルダ, Temporaryフォルダ
COPY_ONLY = {"フルパスをコピー": "True", "いつでもフォルダを開く": "False", "エクスプローラ": "False"}
ICON_CHANGE = 20  # pixels: more is another image
# A command whose click or keys did not arrive (Wine's menu loop starts late on a loaded
# machine) is given again, this many times in a row at most.
TRIES = 3


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


def differing(a, b):
    """How many pixels of two raw RGB pictures of one size differ."""
    return sum(a[i:i + 3] != b[i:i + 3] for i in range(0, min(len(a), len(b)), 3))


class MemoryTest(E2ECase):
    def visible(self):
        """The program's windows that show (a popup menu is made as it opens and goes as it
        closes; under Wine its window stays, unmapped)."""
        if BUILD.wine:
            return set(self.display.run("xdotool", "search", "--onlyvisible", "--class",
                                        "koropon-navi.exe", check=False).stdout.split())
        return {line.split()[0] for line in self.display.tree().splitlines()
                if "ころぽんナビ" in line or "koropon-navi" in line}

    def icon_pixels(self):
        x, y, w, h = self.icon
        # The raw pixels, compared byte for byte: quicker than a picture and its comparison.
        return subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                               "+repage", "rgb:-"], env=self.display.env,
                              capture_output=True).stdout

    def settled_pixels(self):
        """The icon's pixels once two looks in a row find them the same."""
        last = [self.icon_pixels()]

        def same():
            now = self.icon_pixels()
            done, last[0] = now == last[0], now
            return now if done else None
        return harness.wait_for(same, step=0.05, what="the icon to settle")

    def command(self, entry):
        """One folder command through the folder menu, awaited to its end: the menu opened
        and closed, the busy image shown and the normal one back."""
        for turn in range(TRIES):
            before = self.visible()
            x, y, w, h = self.icon
            self.display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2),
                             "click", str(FOLDER_BUTTON))
            try:
                menu = harness.wait_for(lambda: self.visible() - before, step=0.02,
                                        what="the folder menu")
            except TimeoutError:
                if turn == TRIES - 1:
                    raise
                continue  # a click that did not reach the icon: it is given again
            BUILD.focus_menu(self.display)
            downs = self.downs(FOLDER_MENU, entry)
            self.display.run("xdotool", "key", "--delay", "20", *(["Down"] * downs), "Return")
            try:
                harness.wait_for(lambda: not (menu & self.visible()), step=0.02,
                                 what="the folder menu to close")
                break
            except TimeoutError:
                if turn == TRIES - 1:
                    raise
                # Keys the menu did not take: it is closed, and the command given again.
                BUILD.focus_menu(self.display)
                self.display.run("xdotool", "key", "Escape")
                harness.wait_for(lambda: not (menu & self.visible()), step=0.02,
                                 what="the folder menu to close on Escape")
        def busy_seen():
            now = self.icon_pixels()
            return now if differing(now, self.normal) > ICON_CHANGE else None
        seen = harness.wait_for(busy_seen, step=0.02, what="the busy image")
        busy = self.settled_pixels()
        if differing(busy, self.normal) < differing(busy, seen):
            # The pause ended while the icon was looked at until it stood still: what stood
            # still is the normal image back.
            return
        # Wine's tray draws an icon given again a little differently at its edges: back is
        # nearer to the normal image than to the busy one.
        harness.wait_for(lambda: differing(self.icon_pixels(), self.normal)
                         < differing(self.icon_pixels(), busy), step=0.02,
                         what="the normal image to come back")

    def test_memory_stays_flat_over_folder_commands(self):
        program = self.program()
        if BUILD.wine:
            program.write_ini({"フォルダ": COPY_ONLY})
        program.start()
        self.display.park_pointer()
        self.icon = harness.wait_for(self.display.tray_icons, what="a tray icon")[0]
        self.normal = self.settled_pixels()
        pid = builds.windows_process(program.proc.pid, program.exe.name) if BUILD.wine \
            else program.proc.pid
        started = time.monotonic()
        for i in range(WARM_UP):
            self.command(ENTRIES[i % 2])
        after_warm_up = resident_kb(pid)
        readings = [after_warm_up]
        for i in range(MEASURED):
            self.command(ENTRIES[i % 2])
            if (i + 1) % 25 == 0:
                readings.append(resident_kb(pid))
        after = readings[-1]
        print(f"resident memory every 25 commands from the {WARM_UP}th on, KB: {readings}")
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
