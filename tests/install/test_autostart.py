"""Start at login: the autostart entry the install carries, copied into
~/.config/autostart as the README says, run the way a session runs it (dex, an XDG autostart
launcher; systemd's xdg-autostart generator reads the same entry). The program waits without a
word for a panel that comes late, docks once it comes, runs once and counts the launch once.
Needs root (or sudo without a password) for a root-owned prefix."""
import ctypes
import os
import pwd
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import install_common as ic

ROOT = ic.root_command()
GENERATOR = Path("/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator")
# How long a start by hand waits for a tray before it asks whether to keep waiting.
ASK_AFTER_S = 10
PR_SET_CHILD_SUBREAPER = 36


def children_named(name):
    """Processes of this test whose command is `name` (the launcher's orphans come here)."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            comm = (entry / "comm").read_text().strip()
        except OSError:
            continue
        if int(fields[1]) == os.getpid() and comm == name and fields[0] != "Z":
            found.append(int(entry.name))
    return found


@unittest.skipIf(ROOT is None, "needs root or sudo without a password for a root-owned prefix")
@unittest.skipIf(shutil.which("dex") is None, "dex (an XDG autostart launcher) is missing")
class StartAtLogin(unittest.TestCase):
    def setUp(self):
        self.statuses = {}
        self.base = Path(tempfile.mkdtemp(prefix="koropon-autostart-", dir="/tmp"))
        self.base.chmod(0o755)
        self.addCleanup(subprocess.run, [*ROOT, "rm", "-rf", str(self.base)])
        self.prefix = self.base / "usr"
        ic.install(None, self.prefix, sudo=ROOT)
        self.display = ic.harness.Display(trayer=False)
        self.addCleanup(self.display.close)
        # The session's own autostart folders (/etc/xdg/autostart) hold other programs.
        system_dirs = self.base / "xdg"
        system_dirs.mkdir()
        self.user = ic.UserRun(self.display, ["dex", "--autostart"], env={
            "XDG_CONFIG_DIRS": str(system_dirs)})
        self.addCleanup(self.user.close)
        self.user.env["PATH"] = f"{self.prefix / 'bin'}:{self.user.env['PATH']}"
        # As the README says: the installed entry copied into ~/.config/autostart.
        autostart = self.user.config / "autostart"
        autostart.mkdir(parents=True)
        shutil.copy(self.prefix / ic.AUTOSTART_ENTRY, autostart)
        if os.geteuid() == 0:  # the program runs as nobody there
            nobody = pwd.getpwnam("nobody")
            for path in (self.user.home, *self.user.home.rglob("*")):
                os.chown(path, nobody.pw_uid, nobody.pw_gid)

    def test_generator_reads_the_entry(self):
        if not GENERATOR.exists():
            self.skipTest("systemd's xdg-autostart generator is missing")
        out = self.base / "units"
        out.mkdir()
        env = {"PATH": self.user.env["PATH"], "XDG_CONFIG_HOME": str(self.user.config),
               "XDG_CONFIG_DIRS": self.user.env["XDG_CONFIG_DIRS"]}
        done = subprocess.run([str(GENERATOR), str(out), str(out), str(out)], env=env,
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        unit = (out / f"app-{ic.APP_ID}@autostart.service").read_text()
        start = [line for line in unit.splitlines() if line.startswith("ExecStart=")]
        self.assertEqual(len(start), 1, unit)
        self.assertRegex(start[0], r"^ExecStart=:\S*koropon-navi --autostart$")

    def test_waits_quietly_for_a_late_panel_then_docks_once(self):
        # The program outlives its launcher: it comes to this test, which then sees its status.
        libc = ctypes.CDLL(None, use_errno=True)
        self.assertEqual(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0)
        self.addCleanup(libc.prctl, PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
        with open(self.user.output, "wb") as out:
            launcher = subprocess.Popen(self.user.prefix + self.user.command, env=self.user.env,
                                        cwd="/", stdout=out, stderr=subprocess.STDOUT)
            self.assertEqual(launcher.wait(60), 0, self.user.text_output())
        started = time.monotonic()
        program = ic.harness.wait_for(lambda: children_named(ic.PROGRAM), timeout=30,
                                      what="the program started by dex")
        self.assertEqual(len(program), 1, "started once")
        pid = program[0]
        self.addCleanup(self.end, pid)

        # No panel yet: past the moment a start by hand would ask, nothing is shown. The ask
        # would come from the program's own timer, and nothing shows outside that it ran out
        # without asking: the screen and the process are watched until 3 s past it.
        while time.monotonic() - started < ASK_AFTER_S + 3:
            self.assertEqual(self.display.visible_windows("ころぽんナビ"), [],
                             "a start at login showed a window while it waited")
            self.assertIsNone(self.exited(pid), self.user.text_output())
            time.sleep(0.25)
        ini = self.user.config / "koropon-navi" / ic.harness.INI_NAME

        # The panel comes: the icon docks, once.
        self.display._start_trayer()
        ic.harness.wait_for(self.display.tray_icons, timeout=60, what="the icon in the panel")
        self.assertEqual(len(self.display.tray_icons()), 1)
        ic.harness.wait_for(lambda: ini.exists() and "起動回数=1" in ini.read_text(),
                            what=f"the launch count 1 in {ini}")
        self.assertEqual(children_named(ic.PROGRAM), [pid])
        self.assertEqual(self.display.visible_windows("ころぽんナビ"), [])

        self.user.choose(ic.SETTINGS_BUTTON, ic.downs(ic.SETTINGS_MENU, "終了"))
        status = self.wait_exit(pid, "the program's end after 終了")
        self.assertEqual(status, 0, self.user.text_output())
        self.assertIn("起動回数=1\n", ini.read_text())
        self.assertFalse((self.prefix / ic.LIB_DIR / ic.harness.INI_NAME).exists())

    def exited(self, pid):
        """The exit status once `pid` has ended, else None."""
        if pid in self.statuses:
            return self.statuses[pid]
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == 0:
            return None
        self.statuses[pid] = os.waitstatus_to_exitcode(status)
        return self.statuses[pid]

    def wait_exit(self, pid, what):
        return ic.harness.wait_for(lambda: (self.exited(pid),) if self.exited(pid) is not None
                                   else None, timeout=30, what=what)[0]

    def end(self, pid):
        if self.exited(pid) is None:
            os.kill(pid, 15)
            self.wait_exit(pid, "the program's end on SIGTERM")


if __name__ == "__main__":
    ic.main()
