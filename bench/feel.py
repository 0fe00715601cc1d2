#!/usr/bin/env python3
"""What a user feels at start: the moment the tray icon is painted, the moment the menu that
a right click opens at once is painted, and the memory the program holds then, against a
reference program started in the same display in alternation.

One run starts the program with bench/paint_watch watching the tray's area of the screen:
it reads the screen with XGetImage until the icon's pixels are there, right-clicks the
icon, and reads the screen until the menu's pixels are there. The program's peak resident
set (VmHWM) and private memory (RssAnon) are read when the menu has been painted. Runs
alternate between the two programs, which goes first changing every pair, so that a load
that comes and goes on the machine falls on both; each figure is then a paired ratio, run
i of ours over run i of the reference, given as its median and interquartile range.

Usage: bench/feel.py <koropon-navi> <baseline_tray> <paint_watch> [runs]
"""
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

import benchlib
from benchlib import harness


def quartiles(values):
    """(first quartile, median, third quartile)."""
    values = sorted(values)
    if len(values) < 2:
        return values[0], values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[1], q[2]


def paired(ours, theirs):
    """{"ours": median, "theirs": median, "ratio": (q1, median, q3), "runs": n} of paired
    figures."""
    ratios = [a / b for a, b in zip(ours, theirs) if b]
    return {"ours": statistics.median(ours), "theirs": statistics.median(theirs),
            "ratio": quartiles(ratios), "runs": len(ratios)}


def status_kb(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


class Watcher:
    """bench/paint_watch over the top right of the display, where trayer docks icons."""

    def __init__(self, exe, display):
        self.exe, self.display = exe, display
        w = display.width
        self.icon_area = (w - 160, 0, 160, 40)
        # Rows of the folder menu below the pointer's line, away from its edges.
        self.menu_area = (w - 250, 60, 220, 100)

    def start(self, menu):
        args = [str(self.exe), *map(str, self.icon_area)]
        if menu:
            args += map(str, self.menu_area)
        proc = subprocess.Popen(args, env=self.display.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        if proc.stdout.readline().strip() != "ready":
            raise RuntimeError("paint_watch did not start")
        return proc

    @staticmethod
    def moments(proc, timeout=40):
        out, _ = proc.communicate(timeout=timeout)
        if proc.returncode != 0:
            raise RuntimeError(f"paint_watch ended with {proc.returncode} (nothing painted)")
        found = {}
        for line in out.splitlines():
            name, seconds, *_ = line.split()
            found[name] = float(seconds)
        return found


def one_start(session, watcher, command, env, cwd, menu=True, after_stop=None):
    """{"icon": s, "menu": s, "hwm_kb": …, "anon_kb": …} of one start."""
    display = session.display
    harness.wait_for(lambda: not display.tray_icons(), what="an empty tray")
    watch = watcher.start(menu)
    start = time.perf_counter()
    proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        moments = watcher.moments(watch)
        result = {name: t - start for name, t in moments.items()}
        if menu:
            result["hwm_kb"] = status_kb(proc.pid, "VmHWM")
            result["anon_kb"] = status_kb(proc.pid, "RssAnon")
            display.run("xdotool", "key", "Escape", check=False)
        return result
    finally:
        harness.end_process(watch)
        harness.end_process(proc)
        if after_stop:
            after_stop()


def alternate(runs, ours, theirs):
    """Runs both `runs` times, the first of each pair alternating, after one warm-up start
    each (so both find the shared libraries in the page cache); two lists of results."""
    ours()
    theirs()
    a, b = [], []
    for i in range(runs):
        if i % 2 == 0:
            a.append(ours())
            b.append(theirs())
        else:
            b.append(theirs())
            a.append(ours())
    return a, b


def run(program, baseline, paint_watch, runs=20):
    with benchlib.Session() as session:
        app = session.program(program, "feel")
        watcher = Watcher(paint_watch, session.display)
        ours = lambda: one_start(session, watcher, [str(app.exe)], app.env, app.dir,
                                 after_stop=lambda: benchlib.drop_stale_lock(session))
        theirs = lambda: one_start(session, watcher, [str(baseline)], app.env, app.dir)
        a, b = alternate(runs, ours, theirs)
    return {key: paired([r[key] for r in a], [r[key] for r in b])
            for key in ("icon", "menu", "hwm_kb", "anon_kb")}


def show(name, figure, unit, scale=1.0):
    q1, med, q3 = figure["ratio"]
    return (f"{name:24s} ours {figure['ours'] * scale:8.2f} {unit}  reference "
            f"{figure['theirs'] * scale:8.2f} {unit}  ratio {med:.3f} (IQR {q1:.3f}–{q3:.3f}, "
            f"{figure['runs']} pairs)")


def main():
    program, baseline, watch = (Path(a).resolve() for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    r = run(program, baseline, watch, runs)
    print(show("start -> icon painted", r["icon"], "ms", 1000))
    print(show("start -> menu painted", r["menu"], "ms", 1000))
    print(show("peak memory at menu", r["hwm_kb"], "MiB", 1 / 1024))
    print(show("private memory at menu", r["anon_kb"], "MiB", 1 / 1024))


if __name__ == "__main__":
    main()
