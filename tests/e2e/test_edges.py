"""The folder command and the settings file at their edges: a folder on a file system that
never answers, a folder that is gone (the user is told why nothing opened), and the
settings write seen under strace (the data reaches the disk before the rename).

On Linux the notification goes to the desktop's notification service, which Qt reaches
through the status-notifier tray: these tests run a watcher and a host on the program's
private bus and record the Notify calls there. The folder menu is asked for as a host
asks for it (ContextMenu), the settings menu likewise (Activate)."""
import os
import re
import subprocess
import time
import unittest

import harness
from e2e_case import BUILD, FOLDER_BUTTON, FOLDER_MENU, SETTINGS_MENU, E2ECase

HUNG_FS = os.environ.get("KOROPON_HUNG_FS")
NOT_FOUND = "次のフォルダが見つかりません。"
NO_ANSWER = "次のフォルダが応答しません。"
MENU_AT = (640, 400)  # where the menus pop up: the pointer's place


class StatusNotifierTray:
    """A status-notifier watcher and host on the program's bus, and a record of the
    program's calls to the notification service."""

    def __init__(self, program):
        self.program = program
        self.address = program.env["DBUS_SESSION_BUS_ADDRESS"]
        self.log = program.dir / "notifications.log"
        self.procs = []
        with open(self.log, "w") as log:
            self.procs.append(subprocess.Popen(
                ["dbus-monitor", "--address", self.address,
                 "type='method_call',interface='org.freedesktop.Notifications'"],
                stdout=log, stderr=subprocess.DEVNULL))
        harness.wait_for(lambda: "NameAcquired" in self.log.read_text(), what="dbus-monitor")
        for tool in ("status-notifier-watcher", "gtk-sni-tray-standalone"):
            self.procs.append(subprocess.Popen([tool], env=program.env,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
            if tool == "status-notifier-watcher":
                harness.wait_for(self.has_watcher, what="the status-notifier watcher")
        harness.wait_for(lambda: "true" in self.watcher("IsStatusNotifierHostRegistered"),
                         what="the tray host")

    def gdbus(self, *args, timeout=10):
        return subprocess.run(["gdbus", "call", "--address", self.address, *args],
                              capture_output=True, text=True, timeout=timeout).stdout

    def has_watcher(self):
        return "true" in self.gdbus("--dest", "org.freedesktop.DBus", "--object-path",
                                    "/org/freedesktop/DBus", "--method",
                                    "org.freedesktop.DBus.NameHasOwner",
                                    "org.kde.StatusNotifierWatcher")

    def watcher(self, prop):
        return self.gdbus("--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                          "/StatusNotifierWatcher", "--method",
                          "org.freedesktop.DBus.Properties.Get",
                          "org.kde.StatusNotifierWatcher", prop)

    def item(self):
        """The program's item as (bus name, object path), once it has registered."""
        found = re.findall(r"'([^']+)'", self.watcher("RegisteredStatusNotifierItems"))
        if not found:
            return None
        name, _, path = found[0].partition("/")
        return name, "/" + (path or "StatusNotifierItem")

    def ask(self, method):
        """What a host does on a click: ContextMenu (right button) or Activate (left)."""
        name, path = self.item()
        subprocess.run(["xdotool", "mousemove", str(MENU_AT[0]), str(MENU_AT[1])],
                       env=self.program.env, check=True)
        # The answer comes only once the menu has closed, as a host's call does: not awaited.
        self.procs.append(subprocess.Popen(
            ["gdbus", "call", "--address", self.address, "--dest", name, "--object-path", path,
             "--method", f"org.kde.StatusNotifierItem.{method}", str(MENU_AT[0]),
             str(MENU_AT[1])], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def notifications(self):
        """The texts of the Notify calls so far: (summary, body)."""
        text = self.log.read_text()
        return re.findall(r'member=Notify\n\s+string ".*"\n\s+uint32 \d+\n\s+string ".*"\n'
                          r'\s+string "(.*)"\n\s+string "((?:[^"]|\n)*)"', text)

    def close(self):
        for proc in reversed(self.procs):
            harness.end_process(proc)


@unittest.skipIf(BUILD.wine, "the notification service is the Linux build's")
class NotificationTest(E2ECase):
    def start_sni(self, program):
        tray = StatusNotifierTray(program)
        self.addCleanup(tray.close)
        program.start(wait_icon=False)
        harness.wait_for(lambda: tray.item() or not program.alive(), timeout=30,
                         what="the program's status-notifier item")
        self.assertTrue(program.alive(), program.output())
        return tray

    def menu(self, tray, method, name):
        """Asks for a menu and waits until it shows; returns the seconds that took."""
        before = self.settle(f"before-{name}")
        asked = time.monotonic()
        tray.ask(method)
        harness.wait_for(lambda: self.display.changed_pixels(
            before, self.display.screenshot(self.scratch(name))) > 2000,
            step=0.05, what=f"the menu ({name})")
        return time.monotonic() - asked

    def pick(self, tray, entry):
        self.menu(tray, "ContextMenu", "folder-menu")
        self.display.keys(*(["Down"] * self.downs(FOLDER_MENU, entry)), "Return")

    def exit_sni(self, program, tray):
        self.menu(tray, "Activate", "settings-menu")
        self.display.keys(*(["Down"] * self.downs(SETTINGS_MENU, "終了")), "Return")
        self.assertEqual(program.wait_exit(30), 0, program.output())

    def test_an_absent_folder_is_told(self):
        program = self.program()
        gone = program.dir / "もうない"
        program.write_ini({"フォルダ": {"カスタム1": str(gone)}})
        tray = self.start_sni(program)
        self.pick(tray, "ころぽん8")
        harness.wait_for(tray.notifications, what="the notification")
        self.assertEqual(tray.notifications(), [("ころぽんナビ", f"{NOT_FOUND}\n{gone}")])
        self.assertEqual(program.opens(), [])
        self.exit_sni(program, tray)

    @unittest.skipUnless(HUNG_FS and os.path.exists("/dev/fuse"), "needs FUSE (fuse3)")
    def test_a_folder_that_never_answers(self):
        program = self.program()
        mount = program.dir / "nas"
        unmount = harness.mount_hung_file_system(self, mount)
        hung = mount / "共有"
        program.write_ini({"フォルダ": {"カスタム1": str(hung)}})
        tray = self.start_sni(program)

        self.pick(tray, "ころぽん8")
        # The folder check asks in a child process, which the share now holds.
        harness.wait_for(lambda: harness.children(program.proc.pid),
                         what="the folder check waiting on the share")
        waited = self.menu(tray, "ContextMenu", "menu-while-waiting")
        self.shot("folder-menu-while-a-folder-does-not-answer")
        # The menu came while the command still waited: nothing has been said yet.
        self.assertEqual(tray.notifications(), [], f"the menu took {waited:.1f} s")
        self.display.keys("Escape")
        harness.wait_for(tray.notifications, what="the notification")
        self.assertEqual(tray.notifications(), [("ころぽんナビ", f"{NO_ANSWER}\n{hung}")])
        self.assertEqual(program.opens(), [])
        # Exit: the check that still waits on the file system runs in a child process, which
        # the kernel holds until the file system answers or goes away (a request already sent
        # to a FUSE server cannot be abandoned); the program itself ends at once.
        self.menu(tray, "Activate", "settings-menu")
        self.display.keys(*(["Down"] * self.downs(SETTINGS_MENU, "終了")), "Return")
        self.assertEqual(program.wait_exit(30), 0, program.output())
        harness.wait_for(lambda: tray.item() is None, what="the item to go")
        unmount()


@unittest.skipUnless(BUILD.wine, "Wine draws the Windows build's balloon")
class BalloonTest(E2ECase):
    def test_balloon_for_an_absent_folder(self):
        program = self.program()
        gone = "C:\\もうないフォルダ"
        program.write_ini({"フォルダ": {"カスタム1": gone}})
        program.start()
        before = self.settle("before-balloon")
        self.folder_command(program, "ころぽん8")
        self.display.park_pointer()
        # The balloon is a tooltip window of Wine's tray; the helper reads the text it shows.
        told = f"{NOT_FOUND}\n{gone}"
        seen = []

        def balloon():
            texts = program.helper("tooltips").decode("utf-8").split("\0")[:-1]
            seen.extend(t for t in texts if t not in seen)
            return told in texts
        try:
            harness.wait_for(balloon, timeout=30, what="the balloon")
        except TimeoutError as e:
            raise AssertionError(f"{e}: no balloon said {told!r}; the tooltips said {seen}")
        self.assertGreater(self.display.changed_pixels(
            before, self.display.screenshot(self.scratch("balloon"))), 2000,
            "the balloon's text is there but the screen shows no balloon")
        self.settle("balloon")
        self.shot("balloon-absent-folder")
        self.assertEqual(program.opens(), [])
        self.exit_program(program)
        self.assertEqual(program.proc.returncode, 0)


@unittest.skipIf(BUILD.wine, "the Linux build writes the settings file itself")
class DurableWriteTest(E2ECase):
    def test_data_reaches_the_disk_before_the_rename(self):
        program = self.program()
        program.write_ini({"データ": {"起動回数": "41"}})
        trace = program.dir / "write.trace"
        command = program.command()
        program.command = lambda: [
            "strace", "-f", "-qq", "-o", str(trace),
            "-e", "trace=openat,write,fsync,fdatasync,rename,renameat,renameat2,close",
            *command]
        program.start()  # the start counts the launch: one write of the settings file
        self.exit_program(program)
        self.assertEqual(program.proc.returncode, 0, program.output())
        self.assertEqual(program.ini_value("データ", "起動回数"), "42")

        calls = [re.sub(r"^\d+\s+", "", line) for line in trace.read_text().splitlines()]
        def first(pattern, after=-1):
            for i in range(after + 1, len(calls)):
                m = re.match(pattern, calls[i])
                if m:
                    return i, m
            self.fail(f"no call {pattern} after call {after} in {trace}")
        created, m = first(r'openat\(AT_FDCWD, "[^"]*\.tmp", O_WRONLY\|O_CREAT\|O_EXCL.*\) = (\d+)')
        fd = m.group(1)
        wrote, _ = first(rf"write\({fd}, .*\) = \d+", created)
        synced, _ = first(rf"fsync\({fd}\) += 0", wrote)
        # The new file goes in by an exchange of names (its handle, and so its lock, is
        # closed only after the rename).
        renamed, _ = first(r'rename(at2?)?\(.*\.tmp", .*\) += 0', synced)
        folder, m = first(r"openat\(AT_FDCWD, .*O_DIRECTORY.*\) = (\d+)", renamed)
        first(rf"fsync\({m.group(1)}\) += 0", folder)
        first(rf"close\({fd}\) += 0", synced)


if __name__ == "__main__":
    unittest.main()
