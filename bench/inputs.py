#!/usr/bin/env python3
"""Start-up is flat in the size of what the program finds: a 50 MB settings file against a
1 KB one, and 100 000 files in the program folder (where the settings file lives when the
folder can be written) against an empty one.

Each pair of program copies, each in a folder of its own, is started in alternation in one
display, and each start is timed to its icon painted on the screen (bench/paint_watch); the
figure is the median of the paired ratios, with its interquartile range.

Usage: bench/inputs.py <koropon-navi> <paint_watch> [runs]
"""
import sys
from pathlib import Path

import benchlib
import feel

LARGE_BYTES = 50 * 1024 * 1024
SMALL_BYTES = 1024
MANY_FILES = 100_000
# The program's own sections come last, so that every read has the whole file before it.
OWN_SECTIONS = ("[フォルダ]\nフルパスをコピー=True\nいつでもフォルダを開く=False\n"
                "エクスプローラ=False\n[データ]\n起動回数=1\n")


def settings_text(size):
    """A settings file of about `size` bytes: other programs' sections, then ours."""
    parts, total, n = ["; ころぽんナビ\n"], 0, 0
    budget = size - len(OWN_SECTIONS.encode()) - 64
    while total < budget:
        block = f"[他のアプリ{n}]\n" + "".join(
            f"key{k}=/home/user/フォルダ/{n}/{k}\n" for k in range(8)) + "\n"
        parts.append(block)
        total += len(block.encode())
        n += 1
    parts.append(OWN_SECTIONS)
    return "".join(parts)


def fill_folder(folder, count):
    for i in range(count):
        (folder / f"file{i:06d}.dat").touch()


def compare(session, watcher, reference, other, runs):
    """Paired start-up times of two prepared program copies."""
    def start(app):
        return lambda: feel.one_start(session, watcher, [str(app.exe)], app.env, app.dir,
                                      menu=False,
                                      after_stop=lambda: benchlib.drop_stale_lock(session))
    theirs, ours = feel.alternate(runs, start(reference), start(other))
    return feel.paired([r["icon"] for r in ours], [r["icon"] for r in theirs])


def run(program, paint_watch, runs=20):
    out = {}
    with benchlib.Session() as session:
        watcher = feel.Watcher(paint_watch, session.display)
        small, large = session.program(program, "small-ini"), session.program(program, "large-ini")
        small.ini.write_text(settings_text(SMALL_BYTES), encoding="utf-8")
        large.ini.write_text(settings_text(LARGE_BYTES), encoding="utf-8")
        out["settings_50mb"] = compare(session, watcher, small, large, runs)
        out["settings_50mb"]["bytes"] = large.ini.stat().st_size
        empty, crowded = session.program(program, "empty"), session.program(program, "crowded")
        fill_folder(crowded.dir, MANY_FILES)
        out["files_100k"] = compare(session, watcher, empty, crowded, runs)
    return out


def main():
    program, watch = (Path(a).resolve() for a in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    r = run(program, watch, runs)
    print(feel.show("start-up, 50 MB settings", r["settings_50mb"], "ms", 1000))
    print(feel.show("start-up, 100k files", r["files_100k"], "ms", 1000))


if __name__ == "__main__":
    main()
