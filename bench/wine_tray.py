#!/usr/bin/env python3
"""The Windows build under Wine against the smallest Win32 tray program built with the same
flags (bench/minimal_win32_tray): start to icon painted, working set, the CPU of one folder
command and idle wake-ups.

Both run in one display with trayer, in one Wine prefix and with one wineserver, whose
explorer (which docks Wine's tray icons into the X tray) is kept alive between the runs by a
Wine console program that waits on its input: without it each start would race explorer's
own restart. Starts are timed to the icon painted on the screen (bench/paint_watch).

A start under Wine takes a hundred milliseconds or more of CPU (the loader, the X driver, the
font list), and on a shared machine the speed of that CPU swings by half within a second, so
single starts of one and the same program differ by a factor of two. Each paired ratio is
therefore one of two medians: of `BLOCK` starts of each program, alternated one by one
within the block (which goes first changes every time), so the two medians fall on the same
second of the machine. The working set (resident set, VmRSS, of the Windows process) is
read one second after the icon in the first start of each program in a block. The
reference is then timed against a copy of itself in as many blocks: the spread a ratio has
here with no difference at all between the two programs. The folder command
(copy only) is timed against its own pause, from the key that picks Windowsフォルダ to the
normal image again; idle wake-ups are the voluntary context switches of every thread of the
two programs left alone side by side.

Usage: bench/wine_tray.py <koropon-navi.exe> <minimal_win32_tray.exe> <paint_watch> [runs]
"""
import statistics
import subprocess
import sys
import time
from pathlib import Path

import benchlib
import builds
import feel
import folder_cpu
from benchlib import harness
from builds import windows_process

ROOT = Path(__file__).resolve().parents[1]
BENCH_PREFIX = ROOT / "build" / "windows" / "bench-wineprefix"
GOAL_TIME = 1.00
GOAL_MEMORY = 1.05
# Starts of each program behind one paired ratio; odd, so the median is one of them.
BLOCK = 7


def voluntary_switches(pid):
    return sum(v[1] for v in benchlib.context_switches(pid).values())


class WineRig:
    def __init__(self, session, exe, name):
        self.app = harness.Program(builds.BUILDS["windows"], exe, session.display, session.work / name,
                                   recorder=False)
        # A prefix of the benchmark's own: its wineserver is ended at the end, and tests
        # running meanwhile keep theirs.
        self.app.env["KOROPON_WINEPREFIX"] = str(BENCH_PREFIX)
        self.session = session

    def start(self, env=None):
        return subprocess.Popen(self.app.command(), env=env or self.app.env, cwd=self.app.dir,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def one_start(session, watcher, rig, env, memory=False):
    display = session.display
    harness.wait_for(lambda: not display.tray_icons(), what="an empty tray")
    watch = watcher.start(menu=False)
    start = time.perf_counter()
    proc = rig.start(env)
    try:
        icon = watcher.moments(watch)["icon"] - start
        result = {"icon": icon}
        if memory:
            time.sleep(1.0)
            result["rss_kb"] = feel.status_kb(windows_process(proc.pid, rig.app.exe.name),
                                              "VmRSS")
        # Ended by the benchmark, not on its own: a program that crashed after its icon
        # appeared would otherwise count as a start like any other.
        if proc.poll() is not None:
            raise RuntimeError(f"{rig.app.exe.name} ended with {proc.returncode} after its icon")
        return result
    finally:
        harness.end_process(watch)
        harness.end_process(proc)


def blocks(pairs, ours, theirs, block=BLOCK):
    """Two lists of `pairs` results, each figure the median of `block` starts alternated
    with the other program's (which goes first changing every start), after one warm-up
    start of each; the memory is read in each block's first start of each program."""
    ours(False)
    theirs(False)
    a, b = [], []
    for i in range(pairs):
        mine, other = [], []
        for j in range(block):
            first, second = ((ours, mine), (theirs, other))[::1 if (i * block + j) % 2 == 0 else -1]
            for start, into in (first, second):
                into.append(start(j == 0))
        a.append(block_median(mine))
        b.append(block_median(other))
    return a, b


def block_median(results):
    return {"icon": statistics.median(r["icon"] for r in results),
            "rss_kb": next(r["rss_kb"] for r in results if "rss_kb" in r)}


def run(program, reference, paint_watch, runs=20, idle_seconds=30, command_runs=10):
    out = {}
    with benchlib.Session() as session:
        ours, theirs = WineRig(session, program, "ours"), WineRig(session, reference, "ref")
        env = ours.app.env  # one prefix, one wineserver, one explorer for both
        keeper = subprocess.Popen([str(ROOT / "scripts" / "wine-run"), "cmd.exe"], env=env,
                                  cwd=ours.app.dir, stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(3)
            watcher = feel.Watcher(paint_watch, session.display)
            a, b = blocks(runs, lambda memory: one_start(session, watcher, ours, env, memory),
                          lambda memory: one_start(session, watcher, theirs, env, memory))
            out["icon"] = feel.paired([r["icon"] for r in a], [r["icon"] for r in b])
            out["rss_kb"] = feel.paired([r["rss_kb"] for r in a], [r["rss_kb"] for r in b])
            # The reference against a copy of itself, in the same way: how far the median of
            # as many paired ratios strays from 1 on this machine at this time.
            twin = WineRig(session, reference, "ref-twin")
            a, b = blocks(runs, lambda memory: one_start(session, watcher, twin, env, memory),
                          lambda memory: one_start(session, watcher, theirs, env, memory))
            out["noise"] = feel.paired([r["icon"] for r in a], [r["icon"] for r in b])
            out["idle"] = idle(session, ours, theirs, env, idle_seconds)
            out["command"] = command(session, ours, env, command_runs)
        finally:
            keeper.stdin.close()
            try:
                keeper.wait(10)
            except subprocess.TimeoutExpired:
                harness.end_process(keeper)
            subprocess.run([str(ROOT / "scripts" / "wine-stop")], env=env, capture_output=True)
    return out


def idle(session, ours, theirs, env, seconds):
    procs = {"ours": ours.start(env)}
    harness.wait_for(lambda: len(session.display.tray_icons()) == 1, timeout=60, what="an icon")
    procs["theirs"] = theirs.start(env)
    try:
        harness.wait_for(lambda: len(session.display.tray_icons()) == 2, timeout=60,
                         what="both icons")
        time.sleep(2.0)
        pids = {"ours": windows_process(procs["ours"].pid, ours.app.exe.name),
                "theirs": windows_process(procs["theirs"].pid, theirs.app.exe.name)}
        before = {n: voluntary_switches(p) for n, p in pids.items()}
        cpu0 = {n: benchlib.cpu(p) for n, p in pids.items()}
        time.sleep(seconds)
        return {n: {"wakeups": voluntary_switches(p) - before[n],
                    "cpu_ms": benchlib.cpu_delta_ms(cpu0[n], benchlib.cpu(p))["ms"]}
                for n, p in pids.items()} | {"seconds": seconds}
    finally:
        for proc in procs.values():
            harness.end_process(proc)
        harness.wait_for(lambda: not session.display.tray_icons(), what="the icons to go")


def command(session, ours, env, runs):
    """CPU of one copy-only folder command, as a share of the command's own pause."""
    ours.app.write_ini({"フォルダ": folder_cpu.COPY_ONLY})
    proc = ours.start(env)
    display = session.display
    try:
        pid = None
        rect = benchlib.only_icon(display, proc)
        time.sleep(1.0)
        pid = windows_process(proc.pid, ours.app.exe.name)
        watch = benchlib.IconWatch(display, rect, session.work / "shots-wine")
        rows = []
        for i in range(runs + 1):
            before = display.screenshot(watch.scratch / "before-menu.png")
            display.click_icon(3)
            harness.wait_for(lambda: harness.changed_pixels(before, display.screenshot(
                watch.scratch / "menu.png")) > 2000, what="the folder menu")
            # The keys go to the window under the pointer, the icon of Wine's shell: the
            # menu is given them, and the pointer leaves the icon.
            builds.BUILDS["windows"].focus_menu(display)
            time.sleep(0.4)
            display.keys("Down", delay=0.4)
            start = benchlib.cpu(pid)
            display.run("xdotool", "key", "Return")
            seconds = watch.wait_cycle()
            ms = benchlib.cpu_delta_ms(start, benchlib.cpu(pid))["ms"]
            if i:  # the first is a warm-up
                rows.append({"ms": ms, "seconds": seconds})
            time.sleep(0.4)
        ms = [r["ms"] for r in rows]
        share = [100 * r["ms"] / (1000 * r["seconds"]) for r in rows]
        return {"ms": feel.quartiles(ms), "percent": feel.quartiles(share), "runs": len(rows)}
    finally:
        harness.end_process(proc)
        harness.wait_for(lambda: not display.tray_icons(), what="the icon to go")


def main():
    program, reference, watch = (Path(a).resolve() for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    r = run(program, reference, watch, runs, idle_seconds=10, command_runs=3)
    print(feel.show("wine start -> icon", r["icon"], "ms", 1000))
    print(feel.show("wine working set", r["rss_kb"], "MiB", 1 / 1024))
    print(feel.show("wine minimal vs itself", r["noise"], "ms", 1000))
    print(f"wine idle {r['idle']['seconds']} s: ours {r['idle']['ours']}, "
          f"minimal {r['idle']['theirs']}")
    c = r["command"]
    print(f"wine folder command cpu {c['ms'][1]:.1f} ms (IQR {c['ms'][0]:.1f}–{c['ms'][2]:.1f}), "
          f"{c['percent'][1]:.2f} % of its pause, {c['runs']} runs")


if __name__ == "__main__":
    main()
