"""The about window ばーじょん as a user meets it: 情報 opens it, once; its title, texts,
banner and link; the contact selector; the link's hover colours; Enter and Esc; Reload
reading the launch count again; and the window outliving the tray icon after 終了.

Places in the window are client-area pixels at 96 dots per inch. The Qt window has no frame
of its own in a display without a window manager; Wine draws the dialog frame inside the X
window, the same width on every side (there is no title bar), so the client area is
centred in the X window either way.
"""
import collections
import re
import subprocess
import unittest
from pathlib import Path

import harness
from e2e_case import BUILD, EXE, SETTINGS_BUTTON, SETTINGS_MENU, E2ECase

ABOUT = "ばーじょん"
CLIENT_SIZE = (406, 203)
GENERATED = harness.ROOT / "resources" / "generated"

# Regions (x, y, width, height) of the client area.
TITLE = (45, 0, 250, 40)       # eight 30-pixel cells from x = 45 and the underline at y = 33
ICON = (3, 1, 44, 44)
COUNT = (88, 42, 315, 19)      # "N回目の起動です"
RELEASE = (9, 63, 397, 42)
BANNER = (316, 109, 88, 31)
LINK_ROW = (0, 147, 240, 30)   # the link sizes itself to its text; nothing else lies here
CAPTION = (0, 180, 240, 20)    # the selector's caption beside it
ABOVE_BUTTONS = (0, 0, 406, 172)
# Points of the client area.
RELOAD = (26, 56)
CLOSE = (363, 185)
SELECTOR_LEFT, SELECTOR_RIGHT = (250, 189), (316, 189)  # the arrows of the selector
LINK = (20, 158)
SURFACE = (200, 165)  # the window's own surface: no control lies here
NOTICE = (100, 128)   # the feedback notice, a label
BLANK = (300, 5)      # always background: right of the title, above the count

HOVER_TEXT, HOVER_BACK = (255, 0, 255), (255, 248, 224)
REST_TEXT = (0, 0, 255)

# The contact entries' defaults; a build may set others through its CMake cache.
CONTACT_DEFAULTS = {
    "MAIL": "koropon@example.com",
    "HOME": "https://koropon.example.com/",
    "SUPPORT": "https://koropon.example.com/support/",
    "MUSIC": "https://music.example.jp/koropon/",
}


def contact(name):
    for folder in EXE.parents:
        cache = folder / "CMakeCache.txt"
        if cache.exists():
            m = re.search(rf"^KOROPON_CONTACT_{name}:STRING=(.*)$", cache.read_text(), re.M)
            return m.group(1) if m else CONTACT_DEFAULTS[name]
    return CONTACT_DEFAULTS[name]


# --- pictures ------------------------------------------------------------------------------
def pixels(picture):
    """{(x, y): (r, g, b)} of a small picture."""
    out = subprocess.run(["convert", str(picture), "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    found = {}
    for m in re.finditer(r"^(\d+),(\d+): \((\d+),(\d+),(\d+)", out, re.M):
        x, y, r, g, b = map(int, m.groups())
        found[(x, y)] = (r, g, b)
    return found


def colours(picture):
    return collections.Counter(pixels(picture).values())


def ink_bands(picture, background, darkest=0.75):
    """The bands (first, last) of rows of a picture that hold text: pixels darker than
    `darkest` of the background's brightness (the smoothed fringe of a glyph is not ink)."""
    level = sum(background) * darkest
    rows = sorted({y for (x, y), rgb in pixels(picture).items() if sum(rgb) < level})
    bands = []
    for y in rows:
        if bands and y == bands[-1][1] + 1:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    return [tuple(b) for b in bands]


def differing(picture, reference, fuzz="1%"):
    """How many pixels of two pictures of one size differ by more than `fuzz`."""
    out = subprocess.run(["compare", "-metric", "AE", "-fuzz", fuzz, str(picture),
                          str(reference), "null:"], capture_output=True, text=True)
    return int(float(out.stderr.split()[0]))


def same(picture, reference):
    return harness.changed_pixels(picture, reference) == 0


def title_colours(shot, background):
    """The colour of each of the eight title characters: the commonest colour other than
    the background in its 30-pixel cell, above the underline (a glyph's solid pixels carry
    its exact colour; its edges are blends, each rare). The first cell starts right of the
    icon, which reaches into it."""
    found = pixels(shot)
    result = []
    for i in range(8):
        x0 = 30 * i + (3 if i == 0 else 0)
        cell = collections.Counter(found[(x, y)] for x in range(x0, 30 * (i + 1))
                                   for y in range(0, 31))
        cell.pop(background, None)
        result.append(cell.most_common(1)[0][0] if cell else None)
    return result


def shell_owners(program, target):
    """Windows build: the owner window handle of each shell request for `target`, in order,
    as Wine's shell trace gives them (0: no owner)."""
    found = re.findall(r'trace:exec:SHELL_execute mask=\S+ hwnd=(\S+) verb=\S+ '
                       r'file=L"((?:[^"\\]|\\.)*)"', program.output())
    return [int(hwnd, 16) if re.fullmatch(r"(0x)?[0-9a-fA-F]+", hwnd) else 0
            for hwnd, name in found if harness.unescape_wine(name) == target]


class About:
    """The open about window on the screen."""

    def __init__(self, case, window):
        self.case = case
        self.display = case.display
        self.window = window
        self.frame = self.display.geometry(window)
        x, y, w, h = self.frame
        self.left = x + (w - CLIENT_SIZE[0]) // 2
        self.top = y + (h - CLIENT_SIZE[1]) // 2

    def at(self, point):
        return self.left + point[0], self.top + point[1]

    def rect(self, region=None):
        x, y, w, h = region or (0, 0) + CLIENT_SIZE
        return self.left + x, self.top + y, w, h

    def click(self, point):
        """A click in the window; what it does is the caller's to await."""
        self.display.click(*self.at(point))

    def point(self, point):
        self.display.run("xdotool", "mousemove", *map(str, self.at(point)))

    def shot(self, name, region=None):
        return self.display.region_shot(self.case.scratch(name), self.rect(region))

    def save(self, name, region=None):
        """A named screenshot of the window (or a region of it) beside the others."""
        return self.display.region_shot(self.case.out / f"{BUILD}-{name}.png", self.rect(region))

    def background(self):
        return pixels(self.shot("blank", BLANK + (1, 1)))[(0, 0)]

    def wait_region(self, region, test, what, timeout=harness.BUDGET):
        """Waits until a shot of `region` passes `test`; returns that shot."""
        last = [None]

        def check():
            last[0] = self.shot("wait", region)
            return last[0] if test(last[0]) else None
        try:
            return harness.wait_for(check, timeout=timeout, what=what)
        except TimeoutError:
            self.case.fail(f"timed out waiting for {what}; last picture {last[0]}")

    def wait_equal(self, region, reference, what):
        return self.wait_region(region, lambda p: same(p, reference), what)

    def wait_changed(self, region, before, what):
        return self.wait_region(region, lambda p: not same(p, before), what)

    def gone(self):
        return not self.display.visible_windows(ABOUT)


class AboutTest(E2ECase):
    # --- helpers -------------------------------------------------------------------------
    def open_about(self):
        """情報 from the settings menu; returns the window once its drawing has settled."""
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "情報")
        windows = harness.wait_for(lambda: self.display.visible_windows(ABOUT), 
                                   what="the about window")
        self.assertEqual(len(windows), 1)
        self.settle("about")
        return About(self, windows[0])

    def focus(self, about):
        """Wine hands a window of its own the keyboard only once it is clicked (there is no
        window manager to activate it); a click on the window's surface changes nothing
        else. Keys typed before Wine has handled the click would go to the window that had
        the keyboard, so it is awaited as Windows tells it: the foreground window. The Qt
        window has the focus at once; the click does no harm there."""
        about.click(SURFACE)
        if BUILD.wine:
            program = self.programs[-1]
            harness.wait_for(lambda: program.helper("foreground").decode() == ABOUT,
                             what="the about window to take the keyboard",
                             seen=lambda: f"the foreground window "
                             f"{program.helper('foreground').decode()!r}")

    def close_with(self, about, *keys):
        self.display.keys(*keys)
        harness.wait_for(about.gone, what=f"{'+'.join(keys)} to close the about window")

    def assertBanner(self, about, png, what):
        reference = GENERATED / png
        about.wait_region(BANNER, lambda p: differing(p, reference) == 0,
                          f"{png} in the banner ({what})")

    def set_count(self, program, value):
        """Edits the stored launch count as a user's editor would: None takes the key out,
        "<no file>" removes the settings file."""
        if value == "<no file>":
            program.ini.unlink(missing_ok=True)
            return
        text = program.ini_text()
        newline = "\r\n" if "\r\n" in text else "\n"
        lines = [line for line in text.splitlines() if not line.startswith("起動回数=")]
        if value is not None:
            at = lines.index("[データ]") + 1
            lines.insert(at, f"起動回数={value}")
        program.ini.write_bytes((newline.join(lines) + newline).encode(program.encoding))

    # --- tests ---------------------------------------------------------------------------
    def test_info_opens_one_window_and_keeps_its_title(self):
        program = self.program().start()
        about = self.open_about()
        self.shot("about")
        about.save("about-window")
        x, y, w, h = about.frame
        # Only a frame, alike on all sides: no title bar.
        self.assertEqual((w - CLIENT_SIZE[0]) // 2 * 2, w - CLIENT_SIZE[0])
        self.assertEqual(w - CLIENT_SIZE[0], h - CLIENT_SIZE[1])

        self.assertBanner(about, "banner-site2.png", "the design picture")
        background = about.background()
        title = about.shot("title", TITLE)
        rainbow = title_colours(title, background)
        self.assertNotIn(None, rainbow, f"a title character is missing: {title}")
        self.assertEqual(len(set(rainbow)), 8, f"title colours {rainbow}: {title}")
        for colour in rainbow:
            self.assertNotIn(0, colour, f"title colours {rainbow}: {title}")
        icon = colours(about.shot("icon", ICON))
        self.assertGreater(len(icon), 8, "the icon is missing")
        for region, what in ((COUNT, "launch count"), (RELEASE, "release text"),
                             (LINK_ROW, "link")):
            self.assertGreater(len(colours(about.shot(what, region))), 2, f"no {what}")
        self.assertIn(REST_TEXT, colours(about.shot("link", LINK_ROW)))

        # 情報 again: still one window, the load step not run again.
        # (Above the buttons: the menu takes the activation, and with it goes the focus
        # frame of とじる in the Windows build.)
        texts = about.shot("texts", ABOVE_BUTTONS)
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "情報")
        self.await_handled()
        self.assertEqual(len(self.display.visible_windows(ABOUT)), 1)
        self.assertEqual(self.display.geometry(about.window), about.frame)
        again = about.shot("title-again", TITLE)
        self.assertTrue(same(title, again), f"the title changed: {title} {again}")
        texts_again = about.shot("texts-again", ABOVE_BUTTONS)
        self.assertTrue(same(texts, texts_again), f"the window changed: {texts} {texts_again}")
        self.assertTrue(program.alive())

    def test_label_texts_keep_apart_and_inside(self):
        # With the faces the system substitutes: the launch count and the release text's
        # three lines each a band of ink of its own, none running into the next or into the
        # credit below (the region ends inside the credit's label, above its text).
        program = self.program().start()
        about = self.open_about()
        about.save("about-labels", (0, 40, 406, 64))
        background = about.background()
        texts = about.shot("count-and-release", (88, COUNT[1], 315, RELEASE[1] + RELEASE[3] -
                                                  COUNT[1]))
        bands = ink_bands(texts, background)
        self.assertEqual(len(bands), 4, f"lines of text {bands} in {texts}")
        # Each line of the release text in its own third of its label.
        for n, (first, last) in enumerate(bands[1:]):
            top = RELEASE[1] - COUNT[1]
            self.assertGreaterEqual(first, top, f"line {n + 1} {bands} in {texts}")
            self.assertLess(last, top + RELEASE[3], f"line {n + 1} {bands} in {texts}")
        self.assertTrue(program.alive())

    def test_selector_steps_through_the_contacts(self):
        program = self.program().start()
        about = self.open_about()
        design_link = about.shot("link-design", LINK_ROW)
        design_caption = about.shot("caption-design", CAPTION)
        links, captions = {}, {}
        # (arrow, position it leads to, banner it shows)
        steps = [(SELECTOR_RIGHT, 1, "banner-site.png"), (SELECTOR_LEFT, 0, "banner-site.png"),
                 (SELECTOR_RIGHT, 1, "banner-site.png"), (SELECTOR_RIGHT, 2, "banner-site.png"),
                 (SELECTOR_RIGHT, 3, "banner-music.png"), (SELECTOR_RIGHT, 3, "banner-music.png")]
        for n, (arrow, position, banner) in enumerate(steps):
            with self.subTest(step=n, position=position):
                before = about.shot("link-before", LINK_ROW)
                about.click(arrow)
                if position in links:
                    link = about.wait_equal(LINK_ROW, links[position],
                                            f"the link of position {position} again")
                else:
                    link = about.wait_changed(LINK_ROW, before, f"the link of {position}")
                self.assertBanner(about, banner, f"position {position}")
                links[position] = Path(about.save(f"about-contact-{position}", LINK_ROW))
                captions[position] = about.shot(f"caption-{position}", CAPTION)
                about.save(f"about-selector-{n}")
        # 0 → 1 → 0 ends with the mail entry, now with the site banner.
        self.assertTrue(same(links[0], design_link))
        self.assertTrue(same(captions[0], design_caption))
        for a in range(4):
            for b in range(a + 1, 4):
                self.assertFalse(same(links[a], links[b]), f"links {a} and {b} look alike")
        self.assertFalse(same(captions[0], captions[1]))

        # A new opening starts from the design state again.
        about.click(CLOSE)
        harness.wait_for(about.gone, what="とじる to close the window")
        about = self.open_about()
        self.assertBanner(about, "banner-site2.png", "a new opening")
        self.assertTrue(same(about.shot("link-reopened", LINK_ROW), design_link))
        self.assertTrue(program.alive())

    def test_link_colours_follow_the_pointer(self):
        self.program().start()
        about = self.open_about()
        background = about.background()

        def look(name):
            found = colours(about.shot(name, LINK_ROW))
            if found[HOVER_TEXT] and found[HOVER_BACK] and not found[REST_TEXT]:
                return "hover"
            if found[REST_TEXT] and not found[HOVER_BACK] and not found[HOVER_TEXT] \
                    and found[background]:
                return "rest"
            return None

        def wait_look(want, what):
            harness.wait_for(lambda: look("look") == want, what=what)

        self.assertEqual(look("start"), "rest")
        # (where the pointer goes, the look it leaves, why)
        moves = [
            (LINK, "hover", "over the link"),
            (SURFACE, "rest", "over the window's own surface"),
            (LINK, "hover", "over the link again"),
            (NOTICE, "hover", "over a label: no change"),
            (SURFACE, "rest", "over the surface again"),
            (LINK, "hover", "over the link once more"),
            ("outside", "hover", "straight out of the window's left edge"),
            (SURFACE, "rest", "back over the surface"),
        ]
        for n, (where, want, why) in enumerate(moves):
            with self.subTest(step=n, move=why):
                if where == "outside":
                    x, y = about.at(LINK)
                    self.display.run("xdotool", "mousemove", str(about.frame[0] - 30), str(y))
                else:
                    about.point(where)
                if want == "hover" and where in (NOTICE, "outside"):
                    # Nothing is to change, and no later event shows that the move was
                    # handled: the look is watched for a second and must stay the same.
                    harness.observe(lambda: look("kept") == want, 1, f"the {want} colours {why}",
                                    seen=lambda: look("kept"))
                else:
                    wait_look(want, f"the {want} colours {why}")
                if n == 0:
                    about.save("about-hover")

    def test_enter_and_esc_close_the_window(self):
        program = self.program().start()
        # (key, Tab presses first: 0 leaves the focus on とじる, 1 puts it on the selector,
        # 3 takes it round through Reload back to とじる)
        for key, tabs in (("Return", 0), ("Escape", 0), ("Return", 1), ("Escape", 1),
                          ("Return", 3)):
            with self.subTest(key=key, tabs=tabs):
                about = self.open_about()
                self.focus(about)
                self.display.keys(*["Tab"] * tabs)
                self.close_with(about, key)
                self.assertTrue(program.alive())
                self.assertEqual(len(self.display.tray_icons()), 1)

    def test_enter_on_reload_redraws(self):
        self.program().start()
        about = self.open_about()
        self.focus(about)
        title = about.shot("title", TITLE)
        self.display.keys("Tab", "Tab", "Return")
        about.wait_changed(TITLE, title, "Enter on Reload to redraw the title")
        self.assertFalse(about.gone())
        # Esc is the window's own, whichever control has the focus.
        self.close_with(about, "Escape")

    def test_reload_reads_the_count_again(self):
        program = self.program().start()
        about = self.open_about()
        references = {"1": about.shot("count-1", COUNT)}

        # (value stored in the settings file, the count the window then shows); each row
        # shows another count than the row before, so that each Reload has to change it.
        rows = [("42", "42"), ("0", "0"), ("42abc", "42"), ("abc", "0"), ('" 42"', "42"),
                ("", "0"), ("1", "1"), (None, "0"), ("42", "42"), ("<no file>", "0")]
        shown = "1"
        for value, count in rows:
            with self.subTest(stored=value):
                self.set_count(program, value)
                before = about.shot("count-before", COUNT)
                title = about.shot("title-before", TITLE)
                about.click(RELOAD)
                about.wait_changed(TITLE, title, "Reload to redraw the title")
                if count in references:
                    about.wait_equal(COUNT, references[count], f"{count}回目の起動です")
                else:
                    after = about.wait_changed(COUNT, before, f"{count}回目の起動です")
                    references[count] = after
                    about.save(f"about-count-{count}")
                    about.save(f"about-count-{count}-text", COUNT)
                self.assertNotEqual(count, shown)
                shown = count
        self.shot("about-reloaded")
        self.assertTrue(program.alive())

    def test_link_hands_the_shell_its_address(self):
        program = self.program().start()
        about = self.open_about()
        home = contact("HOME")
        # The Qt build opens a link through xdg-open; Wine's shell traces the request.
        kind = BUILD.link_kind
        since = program.opens()
        about.click(LINK)
        self.assertOpens(program, [harness.Open(kind, "mailto:" + contact("MAIL"))], since)
        if BUILD.wine:
            # While the main window is there it owns the request.
            owners = shell_owners(program, "mailto:" + contact("MAIL"))
            self.assertTrue(owners and all(owners), f"owners {owners}")
        mail = about.shot("mail", LINK_ROW)
        about.click(SELECTOR_RIGHT)
        about.wait_changed(LINK_ROW, mail, "the home page entry")
        since = program.opens()
        about.click(LINK)
        expected = [harness.Open(kind, home)]
        if BUILD.wine:
            expected.append(harness.Open("default", home))  # winebrowser hands it on
        self.assertOpens(program, expected, since)
        self.assertFalse(about.gone())

    def test_window_outlives_exit(self):
        program = self.program().start()
        about = self.open_about()
        count = about.shot("count", COUNT)
        title = about.shot("title", TITLE)
        self.choose(SETTINGS_BUTTON, SETTINGS_MENU, "終了")
        harness.wait_for(lambda: not self.display.tray_icons(), what="the icon to go")
        self.assertTrue(program.alive(), "the program ended with its about window open")
        self.assertEqual(len(self.display.visible_windows(ABOUT)), 1)
        self.shot("about-after-exit")

        # The window keeps working: Reload redraws, the selector and the link still work.
        about.click(RELOAD)
        about.wait_changed(TITLE, title, "Reload to redraw the title after exit")
        about.wait_equal(COUNT, count, "the same launch count after exit")
        self.assertGreater(len(colours(about.shot("icon", ICON))), 8,
                           "the icon is missing after exit")
        about.click(SELECTOR_RIGHT)
        self.assertBanner(about, "banner-site.png", "the selector after exit")
        about.save("about-after-exit-reload")
        since = program.opens()
        about.click(LINK)
        kind = BUILD.link_kind
        expected = [harness.Open(kind, contact("HOME"))]
        if BUILD.wine:
            expected.append(harness.Open("default", contact("HOME")))
        self.assertOpens(program, expected, since)
        if BUILD.wine:
            # The main window is gone: the request has no owner.
            self.assertEqual(shell_owners(program, contact("HOME"))[-1:], [0])
        self.assertFalse(self.display.tray_icons(), "the icon came back")
        self.assertTrue(program.alive())

        about.click(CLOSE)
        self.assertEqual(program.wait_exit(30), 0)
        self.assertTrue(about.gone())


if __name__ == "__main__":
    unittest.main()
