"""`cmake --install` and the .tar.gz give the freedesktop layout, and the desktop entry and
the AppStream metadata pass their validators. Needs no root."""
import configparser
import shutil
import struct
import subprocess
import tarfile
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

import install_common as ic


def png_size(path):
    data = Path(path).read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def desktop_file(path):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser


def desktop_entry(path):
    return desktop_file(path)["Desktop Entry"]


class InstallTree(unittest.TestCase):
    """One install per prefix; the tree must not depend on where it went."""

    PREFIXES = ("/usr", "/opt/koropon-navi")

    @classmethod
    def setUpClass(cls):
        cls.root = Path(tempfile.mkdtemp(prefix="koropon-layout-"))
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        cls.trees = {}
        for prefix in cls.PREFIXES:
            destdir = cls.root / prefix.strip("/").replace("/", "_")
            ic.install(destdir, prefix)
            cls.trees[prefix] = destdir / prefix.strip("/")

    def test_installs_exactly_the_expected_files(self):
        for prefix, tree in self.trees.items():
            with self.subTest(prefix=prefix):
                self.assertEqual(ic.tree_files(tree), ic.expected_files())

    def test_link_in_bin_is_relative_and_reaches_the_program(self):
        for prefix, tree in self.trees.items():
            with self.subTest(prefix=prefix):
                link = tree / "bin" / ic.PROGRAM
                self.assertTrue(link.is_symlink())
                self.assertEqual(str(link.readlink()), f"../{ic.LIB_DIR}/{ic.PROGRAM}")
                self.assertEqual(link.resolve(), (tree / ic.LIB_DIR / ic.PROGRAM).resolve())

    def test_program_and_readme_sit_together(self):
        tree = self.trees["/usr"]
        program = tree / ic.LIB_DIR / ic.PROGRAM
        self.assertTrue(program.stat().st_mode & 0o111, "the program is not executable")
        readme = (tree / ic.LIB_DIR / ic.harness.README_NAME).read_bytes()
        self.assertEqual(readme, (ic.SOURCE_DIR / ic.harness.README_NAME).read_bytes(),
                         "the Linux readme is the source text, UTF-8 without a byte-order mark")

    def test_licence_is_the_projects(self):
        doc = self.trees["/usr"] / "share/doc/koropon-navi"
        licence = (ic.SOURCE_DIR / "LICENSE").read_text()
        self.assertEqual((doc / "LICENSE").read_text(), licence)
        copyright_file = (doc / "copyright").read_text()
        self.assertIn("\nLicense: MIT\n", copyright_file)
        # The machine-readable copy carries the whole text, blank lines as " .".
        body = [line[1:] if line != " ." else "" for line in
                copyright_file.split("\nLicense: MIT\n", 1)[1].splitlines()]
        self.assertEqual(body, licence.splitlines())

    def test_each_icon_has_the_size_of_its_folder(self):
        icons = self.trees["/usr"] / "share/icons/hicolor"
        for n in ic.ICON_SIZES:
            with self.subTest(size=n):
                self.assertEqual(png_size(icons / f"{n}x{n}/apps/koropon-navi.png"), (n, n))
        svg = ET.parse(icons / "scalable/apps/koropon-navi.svg").getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_validators_pass(self):
        tree = self.trees["/usr"]
        desktop = tree / f"share/applications/{ic.APP_ID}.desktop"
        metainfo = tree / f"share/metainfo/{ic.APP_ID}.metainfo.xml"
        commands = {
            "desktop-file-validate": ["desktop-file-validate", str(desktop)],
            "desktop-file-validate autostart": ["desktop-file-validate",
                                                str(tree / ic.AUTOSTART_ENTRY)],
            "appstreamcli validate": ["appstreamcli", "validate", "--no-net", "--pedantic",
                                      "--explain", str(metainfo)],
            # The metadata together with the desktop file it names, as software centres
            # read them from an installed tree.
            "appstreamcli validate-tree": ["appstreamcli", "validate-tree", "--no-net",
                                           "--pedantic", "--explain", str(tree.parent)],
        }
        for name, command in commands.items():
            with self.subTest(validator=name):
                out = subprocess.run(command, capture_output=True, text=True)
                report = out.stdout + out.stderr
                self.assertEqual(out.returncode, 0, report)
                # A clean pass only: hints and pedantic notes count as findings too.
                self.assertNotRegex(report, r"(?m)^\s*[EWIP]: |hint:|warning:|error:", report)

    def test_desktop_entry_metainfo_and_install_agree(self):
        tree = self.trees["/usr"]
        entry = desktop_entry(tree / f"share/applications/{ic.APP_ID}.desktop")
        meta = ET.parse(tree / f"share/metainfo/{ic.APP_ID}.metainfo.xml").getroot()
        releases = meta.findall("releases/release")
        cases = [
            ("desktop Exec is the command in bin", entry["Exec"].split()[0], ic.PROGRAM),
            ("desktop Icon is the installed icon", entry["Icon"], "koropon-navi"),
            ("desktop Name", entry["Name"], "Koropon Navi"),
            ("desktop Name[ja]", entry["Name[ja]"], "ころぽんナビ"),
            ("metainfo id is its file name", meta.findtext("id"), ic.APP_ID),
            ("metainfo launchable is the desktop file",
             meta.findtext("launchable[@type='desktop-id']"), f"{ic.APP_ID}.desktop"),
            ("metainfo binary is the command in bin", meta.findtext("provides/binary"),
             ic.PROGRAM),
            ("metainfo icon", meta.findtext("icon[@type='stock']"), "koropon-navi"),
            ("newest release is the project version",
             releases[0].get("version") if releases else None, ic.VERSION),
            ("project licence", meta.findtext("project_license"), "MIT"),
        ]
        for what, got, want in cases:
            with self.subTest(what):
                self.assertEqual(got, want)
        self.assertIn("Comment", entry)
        self.assertIn("Comment[ja]", entry)

    def test_desktop_actions_pop_either_menu(self):
        # desktop-file-validate (above) checks the groups' form; this, what they run.
        groups = desktop_file(self.trees["/usr"] / f"share/applications/{ic.APP_ID}.desktop")
        self.assertEqual(groups["Desktop Entry"]["Actions"], "folders;settings;")
        for action, name_ja in (("folders", "フォルダメニュー"), ("settings", "設定メニュー")):
            with self.subTest(action=action):
                group = groups[f"Desktop Action {action}"]
                self.assertEqual(group["Exec"].split(), [ic.PROGRAM, f"--{action}"])
                self.assertEqual(group["Name[ja]"], name_ja)
                self.assertTrue(group["Name"])

    def test_autostart_entry_starts_the_program_for_a_login(self):
        menu = desktop_entry(self.trees["/usr"] / f"share/applications/{ic.APP_ID}.desktop")
        entry = desktop_entry(self.trees["/usr"] / ic.AUTOSTART_ENTRY)
        self.assertEqual(entry["Exec"].split(), [ic.PROGRAM, "--autostart"])
        for key in ("Name", "Name[ja]", "Icon", "Comment", "Comment[ja]", "StartupNotify"):
            with self.subTest(key=key):
                self.assertEqual(entry[key], menu[key])

    def test_manual_pages_render_cleanly(self):
        # man-db's own check: every request known, every line set, in English and Japanese.
        rows = [(ic.MAN_PAGES[0], "C.UTF-8", ("NAME", "SYNOPSIS", "--autostart", "--version",
                                              "~/.config/autostart")),
                (ic.MAN_PAGES[1], "ja_JP.UTF-8", ("名前", "書式", "--autostart", "--version",
                                                  "~/.config/autostart"))]
        for page, locale, words in rows:
            with self.subTest(page=page):
                path = self.trees["/usr"] / page
                env = {"PATH": "/usr/bin:/bin", "LANG": locale, "LC_ALL": locale,
                       "MANWIDTH": "80"}
                out = subprocess.run(["man", "--warnings=w", "-l", str(path)],
                                     capture_output=True, text=True, env=env)
                self.assertEqual(out.returncode, 0, out.stderr)
                if locale == "C.UTF-8":  # groff breaks no Japanese line, and says so
                    self.assertEqual(out.stderr, "")
                self.assertIn(f"koropon-navi {ic.VERSION}", out.stdout)
                for word in words:
                    self.assertIn(word, out.stdout)


class Tarball(unittest.TestCase):
    def test_tarball_holds_the_install_tree_in_one_folder(self):
        out = Path(tempfile.mkdtemp(prefix="koropon-tgz-"))
        self.addCleanup(shutil.rmtree, out, True)
        package = ic.cpack("TGZ", out)
        top = f"koropon-navi-{ic.VERSION}-linux-"
        self.assertTrue(package.name.startswith(top), package.name)
        with tarfile.open(package) as tar:
            members = {m.name: m for m in tar.getmembers()}
            folder = package.name[:-len(".tar.gz")]
            self.assertEqual({name.split("/", 1)[0] for name in members}, {folder})
            files = {name.split("/", 1)[1] for name, m in members.items() if not m.isdir()}
            self.assertEqual(files, ic.expected_files())
            link = members[f"{folder}/bin/{ic.PROGRAM}"]
            self.assertTrue(link.issym(), "the link in bin must stay a link")
            self.assertEqual(link.linkname, f"../{ic.LIB_DIR}/{ic.PROGRAM}")
            program = members[f"{folder}/{ic.LIB_DIR}/{ic.PROGRAM}"]
            self.assertEqual(program.mode & 0o777, 0o755)
            unpacked = out / ic.PROGRAM
            unpacked.write_bytes(tar.extractfile(program).read())
        self.assertTrue(ic.is_stripped(unpacked), "the packaged program is stripped")


if __name__ == "__main__":
    ic.main()
