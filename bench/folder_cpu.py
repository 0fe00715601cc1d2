#!/usr/bin/env python3
"""CPU time of one folder command against a program that spins through the same second.

The program runs with フルパスをコピー on (and いつでもフォルダを開く off), so a folder
command copies the path and opens nothing. Each run pops up the folder menu, moves to
Windowsフォルダ and then measures from the key that picks it to the tray icon showing the
normal image again, after the busy one. The reference (bench/spin_reference) shows another
image on a click, calls processEvents() in a loop until one second has passed, and shows
its first image again; it is measured from its click to that image. CPU time is the sum of
the process's threads' scheduler time (/proc/<pid>/task/*/schedstat); utime + stime in
clock ticks is printed beside it as a check.

Usage: bench/folder_cpu.py <koropon-navi> <spin_reference> [runs]
Goal: the program's median below 2 % of the reference's.
"""
import statistics
import subprocess
import sys
import time
from pathlib import Path

import benchlib
from benchlib import harness

GOAL_PERCENT = 2.0
MARKS = {"フルパスをコピー": "True", "いつでもフォルダを開く": "False", "エクスプローラ": "False"}


def program_runs(session, exe, runs):
    app = session.program(exe, "command", recorder=True)
    app.write_ini({"フォルダ": MARKS})
    app.start()
    display = session.display
    try:
        watch = benchlib.IconWatch(display, benchlib.only_icon(display, app.proc),
                                   session.work / "shots-command")
        rows = []
        for _ in range(runs):
            before = display.screenshot(watch.scratch / "before-menu.png")
            display.click_icon(3)
            harness.wait_for(lambda: harness.changed_pixels(before, display.screenshot(
                watch.scratch / "menu.png")) > 2000, what="the folder menu")
            time.sleep(0.3)
            display.keys("Down", delay=0.3)  # Windowsフォルダ, the first entry
            start = benchlib.cpu(app.proc.pid)
            display.run("xdotool", "key", "Return")
            elapsed = watch.wait_cycle()
            rows.append((benchlib.cpu_delta_ms(start, benchlib.cpu(app.proc.pid)), elapsed))
            time.sleep(0.3)
        copied = display.clipboard()
        if copied != "/":
            raise RuntimeError(f"the command did not copy Windowsフォルダ (clipboard {copied!r})")
        return rows
    finally:
        app.close()


def reference_runs(session, exe, runs):
    display = session.display
    proc = subprocess.Popen([str(exe)], env=session.env(), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        x, y, w, h = rect = benchlib.only_icon(display, proc)
        time.sleep(0.5)
        watch = benchlib.IconWatch(display, rect, session.work / "shots-reference")
        rows = []
        for _ in range(runs):
            display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))
            time.sleep(0.15)
            start = benchlib.cpu(proc.pid)
            display.run("xdotool", "click", "1")
            elapsed = watch.wait_cycle()
            rows.append((benchlib.cpu_delta_ms(start, benchlib.cpu(proc.pid)), elapsed))
            time.sleep(0.3)
        return rows
    finally:
        harness.end_process(proc)


def summary(rows):
    return {"ms": statistics.median(r[0]["ms"] for r in rows),
            "ticks_ms": sum(r[0]["ticks_ms"] for r in rows) / len(rows),
            "seconds": statistics.median(r[1] for r in rows), "runs": len(rows)}


def run(program, reference, runs=5):
    """{"koropon-navi": {...}, "reference": {...}, "percent": program / reference}."""
    with benchlib.Session() as session:
        ours = summary(program_runs(session, program, runs))
        theirs = summary(reference_runs(session, reference, runs))
    return {"koropon-navi": ours, "reference": theirs,
            "percent": 100.0 * ours["ms"] / theirs["ms"]}


def main():
    program, reference = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    result = run(program, reference, runs)
    for name in ("koropon-navi", "reference"):
        r = result[name]
        print(f"folder command {name:13s} cpu_ms={r['ms']:8.2f} (ticks {r['ticks_ms']:6.1f} ms)"
              f" click_to_normal_s={r['seconds']:.2f} runs={r['runs']}")
    print(f"folder command ratio {result['percent']:.2f} % goal<{GOAL_PERCENT:g} %")


if __name__ == "__main__":
    main()
