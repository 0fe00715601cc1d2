"""What the install tests share: the layout an install must give, root access, and a run of
the installed program as an ordinary user in a virtual display.

Set by ctest:
  KOROPON_BUILD_DIR   the Linux build tree (its cmake_install.cmake and CPackConfig.cmake)
  KOROPON_SOURCE_DIR  the source tree
  KOROPON_VERSION     the project version
  CMAKE_COMMAND, CPACK_COMMAND
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
os.environ["KOROPON_BUILD"] = "linux"  # these tests are of the Linux build only
# The display, the opener names and the menus' keyboard paths of the end-to-end tests.
import e2e_case  # noqa: E402
import harness  # noqa: E402

BUILD_DIR = Path(os.environ.get("KOROPON_BUILD_DIR", HERE.parents[1] / "build" / "linux"))
SOURCE_DIR = Path(os.environ.get("KOROPON_SOURCE_DIR", HERE.parents[1]))
VERSION = os.environ.get("KOROPON_VERSION", "1.0.0")
APP_ID = "io.github.koropon_navi"  # the desktop file's and the metainfo's name
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")

PROGRAM = "koropon-navi"
LIB_DIR = "lib/koropon-navi"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The entry a user copies into ~/.config/autostart, and the manual pages (English, Japanese).
AUTOSTART_ENTRY = f"share/koropon-navi/autostart/{APP_ID}.desktop"
MAN_PAGES = ("share/man/man1/koropon-navi.1.gz", "share/man/ja/man1/koropon-navi.1.gz")
# Exit status that tells ctest a test was skipped (SKIP_RETURN_CODE).
SKIPPED = 77


def expected_files(prefix=""):
    """Every file and link an install puts under `prefix` (relative to the install root)."""
    p = prefix.strip("/")
    names = [f"{LIB_DIR}/{PROGRAM}", f"{LIB_DIR}/{harness.README_NAME}", f"bin/{PROGRAM}",
             f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
             "share/icons/hicolor/scalable/apps/koropon-navi.svg",
             "share/doc/koropon-navi/LICENSE", "share/doc/koropon-navi/copyright",
             AUTOSTART_ENTRY, *MAN_PAGES]
    names += [f"share/icons/hicolor/{n}x{n}/apps/koropon-navi.png" for n in ICON_SIZES]
    return {f"{p}/{name}" if p else name for name in names}


def tree_files(root):
    """Files and links under root, as paths relative to it (directories left out)."""
    root = Path(root)
    return {str(path.relative_to(root)) for path in root.rglob("*")
            if path.is_symlink() or not path.is_dir()}


def run_tool(command, **kw):
    """Runs a build tool; a failure reports the tool's own words."""
    out = subprocess.run(command, capture_output=True, text=True, **kw)
    if out.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed ({out.returncode}):\n"
                             f"{out.stdout}{out.stderr}")
    return out


def install(destdir, prefix, sudo=()):
    """`cmake --install` of the build tree into destdir + prefix (sudo keeps DESTDIR out of
    the environment it passes on, hence `env`)."""
    destdir_env = ["env", f"DESTDIR={destdir}"] if destdir else []
    run_tool([*sudo, *destdir_env, CMAKE, "--install", str(BUILD_DIR), "--prefix", str(prefix)])


def cpack(generator, out_dir):
    """Runs CPack for one generator into out_dir; returns the package made."""
    run_tool([CPACK, "--config", str(BUILD_DIR / "CPackConfig.cmake"), "-G", generator,
              "-B", str(out_dir)], cwd=out_dir)
    suffix = {"DEB": ".deb", "TGZ": ".tar.gz"}[generator]
    made = [p for p in Path(out_dir).iterdir() if p.name.endswith(suffix)]
    if len(made) != 1:
        raise AssertionError(f"cpack -G {generator} made {made}")
    return made[0]


def root_command():
    """The prefix that runs a command as root: none as root, `sudo -n` for a user allowed to,
    else None (the caller skips)."""
    if os.geteuid() == 0:
        return ()
    if shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"],
                                               capture_output=True).returncode == 0:
        return ("sudo", "-n")
    return None


def is_stripped(path):
    out = subprocess.run(["file", "-b", str(path)], capture_output=True, text=True,
                         check=True).stdout
    return "ELF" in out and ", stripped" in out


def main():
    """unittest's main, exiting with SKIPPED when every test was skipped."""
    program = unittest.main(exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIPPED if result.testsRun and len(result.skipped) == result.testsRun else 0)


# --- the installed program, run as an ordinary user ----------------------------------------
class UserRun:
    """The installed program started as an ordinary user, with a home of its own and the
    desktop's openers replaced by recording stand-ins on PATH.

    As root the program runs as `nobody` (setpriv), unless `as_root`; as an ordinary user it
    runs as that user. `nobody` cannot write to the root-owned install; root can, and must
    not."""

    def __init__(self, display, command, as_root=False, env=None):
        self.display = display
        self.command = list(command)
        self.dir = Path(tempfile.mkdtemp(prefix="koropon-user-", dir="/tmp"))
        self.home = self.dir / "home"
        self.config = self.home / ".config"
        self.runtime = self.dir / "run"
        self.bin = self.dir / "bin"
        self.log = self.dir / "opened.log"
        self.output = self.dir / "output.log"
        for d in (self.home, self.bin):
            d.mkdir(parents=True)
        self.runtime.mkdir(mode=0o700)
        for tool in harness.OPENERS + harness.SETTINGS_PROGRAMS:
            stub = self.bin / tool
            stub.write_text(f'#!/bin/sh\nprintf "%s\\n" "{tool} $*" >> "{self.log}"\n')
            stub.chmod(0o755)
        self.prefix = []
        if os.geteuid() == 0 and not as_root:
            user = pwd.getpwnam("nobody")
            for path in (self.dir, *self.dir.rglob("*")):
                os.chown(path, user.pw_uid, user.pw_gid)
            self.prefix = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                           "--clear-groups", "--"]
        self.env = {
            "DISPLAY": display.name, "HOME": str(self.home), "XDG_CONFIG_HOME": str(self.config),
            "XDG_RUNTIME_DIR": str(self.runtime), "LANG": "C.UTF-8",
            "PATH": f"{self.bin}:/usr/local/bin:/usr/bin:/bin",
            # No session bus: the file manager's D-Bus view falls back to the default open,
            # and no bus is started on the program's behalf.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent", **(env or {})}
        self.proc = None

    def start(self):
        with open(self.output, "wb") as out:
            self.proc = subprocess.Popen(self.prefix + self.command, env=self.env, cwd="/",
                                         stdout=out, stderr=subprocess.STDOUT)
        harness.wait_for(lambda: self.display.tray_icons() or self.proc.poll() is not None,
                         timeout=60, what="the program's tray icon")
        if self.proc.poll() is not None:
            raise AssertionError(f"the program ended at start: {self.text_output()}")
        # The panel lays the new icon out in a moment; wait until it stands still.
        self.icon_shot("icon-at-start")

    def text_output(self):
        return self.output.read_bytes().decode("utf-8", "replace") if self.output.exists() else ""

    def opened_urls(self):
        """The URL of each open request so far, in order."""
        if not self.log.exists():
            return []
        return [line.split(" ")[-1] for line in self.log.read_text().splitlines()]

    def opened_paths(self):
        return [urllib.parse.unquote(urllib.parse.urlparse(url).path).rstrip("/")
                for url in self.opened_urls() if url.startswith("file://")]

    def wait_opened(self, count, timeout=harness.BUDGET):
        return harness.wait_for(lambda: len(self.opened_urls()) >= count, timeout=timeout,
                                what=f"{count} open request(s)")

    def choose(self, button, downs):
        """Pops up a menu from the icon and picks the entry `downs` steps from the top."""
        before = self.display.screenshot(self.dir / "shots" / "before.png")
        self.display.click_icon(button)
        self.display.run("xdotool", "mousemove", "2", "700")  # no tooltip over the menu
        harness.wait_for(lambda: harness.changed_pixels(before, self.display.screenshot(
            self.dir / "shots" / "menu.png")) > 2000, what="a menu to appear")
        # The menu is drawn whole before it is given the keys.
        self.display.settled_region_shot(self.dir / "shots" / "menu-settled.png",
                                         (0, 0, self.display.width, self.display.height))
        self.display.keys(*(["Down"] * downs), "Return")

    def icon_shot(self, name):
        """A picture of the icon once it stands still."""
        rect = harness.wait_for(self.display.tray_icons, what="a tray icon")[0]
        return self.display.settled_region_shot(self.dir / "shots" / f"{name}.png", rect)

    def wait_busy_cycle(self, normal):
        """Awaits the busy image a folder command shows and then the normal image again;
        `normal` is a picture of the icon taken before the command."""
        rect = harness.wait_for(self.display.tray_icons, what="a tray icon")[0]
        now = self.dir / "shots" / "icon-now.png"

        def icon_differs(picture):
            return harness.changed_pixels(picture, self.display.region_shot(now, rect)) > \
                e2e_case.ICON_CHANGE
        harness.wait_for(lambda: icon_differs(normal), step=0.05, what="the busy image")
        busy = self.icon_shot("icon-busy")
        harness.wait_for(lambda: icon_differs(busy), step=0.05,
                         what="the normal image to come back")
        after = self.icon_shot("icon-after")
        if harness.changed_pixels(normal, after) > e2e_case.ICON_CHANGE:
            raise AssertionError("the icon after the folder command is not the normal image")

    def stop(self):
        harness.end_process(self.proc)

    def close(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


# The menus' keyboard paths are the end-to-end tests' own: entries counted from the top,
# greyed ones (skipped by the keyboard) left out.
FOLDER_MENU, SETTINGS_MENU = e2e_case.FOLDER_MENU, e2e_case.SETTINGS_MENU
FOLDER_BUTTON, SETTINGS_BUTTON = e2e_case.FOLDER_BUTTON, e2e_case.SETTINGS_BUTTON
THIS_FOLDER = "ころぽん12"  # このフォルダ, folder 12 of the folder menu


def downs(menu, entry):
    """Down presses from the top of `menu` to `entry`."""
    return sum(1 for e in menu[:menu.index(entry) + 1] if e not in e2e_case.GREYED)
