#!/usr/bin/env python3
"""Start-up time and peak memory of the Linux build against the baseline tray program.

Both programs are started alternately in the same virtual display with trayer as the tray
host, a session bus and the runtime directory on tmpfs (benchlib.Session). Start-up time
runs from the process start to its icon being docked in the tray, as the X server reports
the icon's mapping into the panel (nothing polls the server meanwhile); peak memory is the
process's high-water resident set (VmHWM) one second after that.

Usage: bench/startup.py <koropon-navi> <baseline_tray> [runs]
Prints one line per program and a ratio line; goal: both ratios at most 1.15.
"""
import statistics
import subprocess
import sys
import time
from pathlib import Path

import benchlib
from benchlib import harness

GOAL = 1.15


def measure(display, command, env, cwd, after_stop=None, watch=None):
    """(seconds to the icon docked, peak resident KB). With a DockWatch the docking is the
    X server's notice of it; without, the tray is polled."""
    before = len(display.tray_icons())
    start = time.perf_counter()
    proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if watch:
            elapsed = watch.docked_after(start, proc) - start
        else:
            while len(display.tray_icons()) <= before:
                if proc.poll() is not None:
                    raise RuntimeError(f"{command[0]} ended before its icon appeared")
                if time.perf_counter() - start > 30:
                    raise TimeoutError(f"{command[0]}: no tray icon after 30 s")
                time.sleep(0.002)
            elapsed = time.perf_counter() - start
    except Exception:
        harness.end_process(proc)
        raise
    harness.wait_for(lambda: len(display.tray_icons()) > before, what="the icon")
    time.sleep(1.0)
    peak_kb = benchlib.peak_rss_kb(proc.pid)
    harness.end_process(proc)
    if after_stop:
        after_stop()
    harness.wait_for(lambda: len(display.tray_icons()) == before, what="the icon to go")
    return elapsed, peak_kb


def run(program, baseline, runs=10):
    """{"koropon-navi": (median ms, median MiB), "baseline": (…)} of `runs` alternate
    starts each, after one warm-up start each."""
    with benchlib.Session() as session:
        app = session.program(program, "app")
        env = app.env
        watch = benchlib.DockWatch(session.display)
        ours = lambda: measure(session.display, [str(app.exe)], env, app.dir,
                               lambda: benchlib.drop_stale_lock(session), watch)
        theirs = lambda: measure(session.display, [str(baseline)], env, app.dir, None, watch)
        results = {"koropon-navi": [], "baseline": []}
        try:
            # One warm-up run each so both find the shared libraries in the page cache.
            ours()
            theirs()
            for _ in range(runs):
                results["koropon-navi"].append(ours())
                results["baseline"].append(theirs())
        finally:
            watch.close()
    return {name: (statistics.median(r[0] for r in rows) * 1000,
                   statistics.median(r[1] for r in rows) / 1024)
            for name, rows in results.items()}


def main():
    program, baseline = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    medians = run(program, baseline, runs)
    for name, (t, m) in medians.items():
        print(f"startup {name:13s} time_to_icon_ms={t:8.1f} peak_rss_mib={m:7.1f}")
    (pt, pm), (bt, bm) = medians["koropon-navi"], medians["baseline"]
    print(f"startup ratio time={pt / bt:.3f} memory={pm / bm:.3f} goal<={GOAL}")


if __name__ == "__main__":
    main()
