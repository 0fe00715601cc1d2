#!/usr/bin/env python3
"""Start-up time and peak memory of the Linux build against the baseline tray program.

Both programs are started alternately in the same virtual display with trayer as the tray
host. Start-up time runs from the process start to its icon being docked in the tray; peak
memory is the process's high-water resident set (VmHWM) one second after that.

Usage: bench/startup.py <koropon-navi> <baseline_tray> [runs]
Prints one line per program and a ratio line; goal: both ratios at most 1.15.
"""
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import harness  # noqa: E402


def measure(display, command, env, cwd):
    before = len(display.tray_icons())
    start = time.perf_counter()
    proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    while len(display.tray_icons()) <= before:
        if proc.poll() is not None:
            raise RuntimeError(f"{command[0]} ended before its icon appeared")
        if time.perf_counter() - start > 30:
            raise TimeoutError(f"{command[0]}: no tray icon after 30 s")
        time.sleep(0.002)
    elapsed = time.perf_counter() - start
    time.sleep(1.0)
    peak_kb = 0
    for line in Path(f"/proc/{proc.pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            peak_kb = int(line.split()[1])
    proc.terminate()
    proc.wait(5)
    harness.wait_for(lambda: len(display.tray_icons()) == before, what="the icon to go")
    return elapsed, peak_kb


def main():
    program, baseline = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    display = harness.Display()
    try:
        with tempfile.TemporaryDirectory() as work:
            app = harness.Program("linux", program, display, Path(work) / "app", recorder=False)
            results = {"koropon-navi": [], "baseline": []}
            # One warm-up run each so both find the shared libraries in the page cache.
            measure(display, [str(app.exe)], app.env, app.dir)
            measure(display, [str(baseline)], app.env, app.dir)
            for _ in range(runs):
                results["koropon-navi"].append(measure(display, [str(app.exe)], app.env, app.dir))
                results["baseline"].append(measure(display, [str(baseline)], app.env, app.dir))
    finally:
        display.close()
    medians = {}
    for name, rows in results.items():
        t = statistics.median(r[0] for r in rows) * 1000
        m = statistics.median(r[1] for r in rows) / 1024
        medians[name] = (t, m)
        print(f"startup {name:13s} time_to_icon_ms={t:8.1f} peak_rss_mib={m:7.1f}")
    (pt, pm), (bt, bm) = medians["koropon-navi"], medians["baseline"]
    print(f"startup ratio time={pt / bt:.3f} memory={pm / bm:.3f} goal<=1.15")


if __name__ == "__main__":
    main()
