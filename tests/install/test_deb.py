"""The .deb: its control fields, `dpkg -i`, the program from PATH run by a user and by root,
writing nothing under /usr, `dpkg -r` leaving nothing behind, not a folder it made. Needs
root (or sudo without a password). As root the install goes into this machine's /usr as seen
from a private mount namespace, where /usr and /var are overlays: the machine's own /usr and
dpkg database stay as they were, whatever koropon-navi they hold. Without one (sudo), it
goes into the real /usr and leaves alone a koropon-navi the machine already has installed."""
import io
import os
import re
import sys
import shutil
import subprocess
import tarfile
import tempfile
import time
import unittest
from pathlib import Path

import install_common as ic

ROOT = ic.root_command()
PACKAGE = "koropon-navi"
# Set inside the private mount namespace the dpkg test runs in.
SANDBOX = "KOROPON_DEB_SANDBOX"


def in_sandbox():
    return os.environ.get(SANDBOX) is not None


def mount_overlays(base):
    """/usr and /var as overlays whose changes go to `base` (inside the namespace only)."""
    for folder in ("/usr", "/var"):
        name = folder.strip("/")
        upper, work = Path(base) / name / "upper", Path(base) / name / "work"
        upper.mkdir(parents=True)
        work.mkdir(parents=True)
        subprocess.run(["mount", "-t", "overlay", "overlay", "-o",
                        f"lowerdir={folder},upperdir={upper},workdir={work}", folder],
                       check=True, capture_output=True)


# Outside a private namespace (through sudo) the test shares dpkg's lock with the machine's
# other programs (an upgrade, another checkout's setup), which may hold it for minutes; each
# call waits this long for it, and the test's ten minutes hold two such waits besides the rest.
LOCK_BUDGET = 240


def dpkg(*args):
    """Runs dpkg as root; while another program holds dpkg's lock, waits for it (dpkg then
    changes nothing and says so), at most LOCK_BUDGET seconds."""
    deadline = time.monotonic() + LOCK_BUDGET
    while True:
        done = subprocess.run([*ROOT, "dpkg", *args], capture_output=True, text=True)
        if done.returncode == 0 or "locked by another process" not in done.stderr:
            return done
        if time.monotonic() > deadline:
            raise AssertionError(f"dpkg's lock was still held after {LOCK_BUDGET} s: "
                                 f"{done.stderr.strip()}")
        time.sleep(1)


def dpkg_status():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True,
                         text=True)
    return out.stdout if out.returncode == 0 else "not known"


def not_installed(status):
    """Neither installed nor leaving configuration files behind."""
    return status == "not known" or status.endswith(" not-installed")


def control_field(deb, field):
    return subprocess.run(["dpkg-deb", "-f", str(deb), field], capture_output=True, text=True,
                          check=True).stdout.strip()


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = Path(tempfile.mkdtemp(prefix="koropon-deb-"))
        cls.addClassCleanup(shutil.rmtree, cls.out, True)
        cls.deb = ic.cpack("DEB", cls.out)

    def test_control_fields(self):
        rows = [("Package", PACKAGE), ("Version", ic.VERSION), ("Section", "utils"),
                ("Maintainer", "ころぽんナビ developers <koropon@example.com>"),
                ("Recommends", "xdg-utils")]
        for field, want in rows:
            with self.subTest(field=field):
                self.assertEqual(control_field(self.deb, field), want)
        # Depends is worked out from the libraries the program links with.
        depends = control_field(self.deb, "Depends")
        for library in ("libc6", "libstdc++6", "libqt6core6", "libqt6widgets6", "libqt6dbus6"):
            with self.subTest(depends=library):
                self.assertRegex(depends, rf"(^|, ){re.escape(library)} \(>= [^)]+\)")
        # Qt's Japanese texts, for its dialogs.
        self.assertRegex(depends, r"(^|, )qt6-translations-l10n(,|$)")
        self.assertIn("Licence: MIT", control_field(self.deb, "Description"))

    def test_contents_are_the_install_tree_under_usr(self):
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(self.deb)],
                                 capture_output=True, check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(listing)) as tar:
            members = tar.getmembers()
        files = {m.name.removeprefix("./") for m in members if not m.isdir()}
        self.assertEqual(files, ic.expected_files("/usr"))
        self.assertEqual({(m.uid, m.gid) for m in members}, {(0, 0)}, "files belong to root")

    @unittest.skipIf(ROOT is None, "dpkg -i needs root or sudo without a password")
    @unittest.skipIf(shutil.which("dpkg") is None, "not a dpkg system")
    def test_installs_runs_and_removes_cleanly(self):
        if os.geteuid() == 0 and not in_sandbox() and shutil.which("unshare"):
            self.run_in_sandbox()
            return
        if in_sandbox():
            mount_overlays(os.environ[SANDBOX])
            # The machine's own koropon-navi, if any, goes from this private view only.
            if not not_installed(dpkg_status()):
                subprocess.run(["dpkg", "--purge", PACKAGE], check=True, capture_output=True)
        if not not_installed(dpkg_status()):
            self.skipTest(f"{PACKAGE} is already known to dpkg here ({dpkg_status()}); "
                          "the test will not touch it")
        self.addCleanup(dpkg, "--purge", PACKAGE)
        folders = {"/" + str(Path(f).parent) for f in ic.expected_files("/usr")}
        folders |= {str(parent) for f in list(folders) for parent in Path(f).parents}
        made = sorted(f for f in folders if not os.path.lexists(f))
        install = dpkg("-i", str(self.deb))
        self.assertEqual(install.returncode, 0, install.stdout + install.stderr)
        self.assertEqual(dpkg_status(), "install ok installed")

        listed = subprocess.run(["dpkg", "-L", PACKAGE], capture_output=True, text=True,
                                check=True).stdout.splitlines()
        ours = ic.expected_files("/usr")
        self.assertLessEqual({"/" + f for f in ours}, set(listed))
        for name in sorted(ours):
            with self.subTest(installed=name):
                self.assertTrue(os.path.lexists("/" + name))
        self.assertTrue(ic.is_stripped(f"/usr/{ic.LIB_DIR}/{ic.PROGRAM}"))
        self.assertEqual(shutil.which(ic.PROGRAM, path="/usr/bin"), f"/usr/bin/{ic.PROGRAM}")
        self.assertEqual(Path(f"/usr/bin/{ic.PROGRAM}").resolve(),
                         Path(f"/usr/{ic.LIB_DIR}/{ic.PROGRAM}"))

        ours_before = self.our_folders_content()
        for as_root in (False, True):
            with self.subTest(as_root=as_root):
                self.run_from_path(as_root)
        self.assertEqual(self.our_folders_content(), ours_before,
                         "the program wrote into the installed folders")

        remove = dpkg("-r", PACKAGE)
        self.assertEqual(remove.returncode, 0, remove.stdout + remove.stderr)
        # No configuration files, so removal leaves nothing for a purge either.
        self.assertTrue(not_installed(dpkg_status()), dpkg_status())
        left = [name for name in listed if name.startswith(
                    (f"/usr/{ic.LIB_DIR}", "/usr/share/doc/koropon-navi"))
                or (name in {"/" + f for f in ours})]
        self.assertEqual([name for name in left if os.path.lexists(name)], [])
        self.assertEqual([f for f in made if os.path.lexists(f)], [],
                         "dpkg -r left folders that the install made")

    def run_in_sandbox(self):
        """This test again, in a private mount namespace with /usr and /var as overlays."""
        base = Path(tempfile.mkdtemp(prefix="koropon-deb-overlay-"))
        self.addCleanup(shutil.rmtree, base, True)
        name = f"{type(self).__name__}.{self._testMethodName}"
        done = subprocess.run(["unshare", "--mount", "--propagation", "private",
                               sys.executable, __file__, name],
                              env=dict(os.environ, **{SANDBOX: str(base)}), capture_output=True,
                              text=True, timeout=540)
        report = done.stdout + done.stderr
        self.assertEqual(done.returncode, 0, report)
        self.assertIn("\nOK", report)
        self.assertNotIn("skipped", report)

    @staticmethod
    def our_folders_content():
        """Every name in the folders only this package fills."""
        return {str(p) for folder in (f"/usr/{ic.LIB_DIR}", "/usr/share/koropon-navi",
                                      "/usr/share/doc/koropon-navi")
                for p in Path(folder).rglob("*")}

    def run_from_path(self, as_root):
        """The installed command, found on PATH, starts and shows its icon. /usr is no
        portable copy, for a user (who cannot write it) and for root (who can), so the
        settings go to the user's configuration folder."""
        display = ic.harness.Display()
        self.addCleanup(display.close)
        user = ic.UserRun(display, [ic.PROGRAM], as_root=as_root)
        self.addCleanup(user.close)
        user.start()
        ini = user.config / "koropon-navi" / ic.harness.INI_NAME
        ic.harness.wait_for(ini.exists, what=f"the settings file {ini}")
        self.assertFalse(Path(f"/usr/{ic.LIB_DIR}/{ic.harness.INI_NAME}").exists())
        user.stop()
        self.assertEqual(user.proc.returncode, 0, user.text_output())


if __name__ == "__main__":
    ic.main()
