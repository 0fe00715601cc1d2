#!/usr/bin/env python3
"""CPU time of one folder command, in the ways a user gives it, against a program that spins
through the same second; and the same command with a 50 MB settings file against a 1 KB one.

The program runs with フルパスをコピー on and いつでもフォルダを開く off (copy only), with
いつでもフォルダを開く on as well (the folder is opened: the file-manager stand-ins of the
harness answer), and copy only while another program (xclip) owns the clipboard, taken
again before every command. Each run pops up the folder menu, moves to Windowsフォルダ and
then measures from the key that picks it to the tray icon showing the normal image again,
after the busy one. The reference (bench/spin_reference) shows another image on a click,
calls processEvents() in a loop until one second has passed, and shows its first image
again; it is measured from its click to that image. CPU time is the sum of the process's
threads' scheduler time (/proc/<pid>/task/*/schedstat).

Every program runs in a display of its own, and the runs go round all of them in turn, so
that each run of a program has a run of the reference beside it; each figure is the median
of the paired ratios with its interquartile range.

Usage: bench/folder_cpu.py <koropon-navi> <spin_reference> [runs]
Goal: the program's median below 2 % of the reference's, and with the 50 MB settings file
at most 2x the 1 KB one.
"""
import contextlib
import subprocess
import sys
import time
from pathlib import Path

import benchlib
import feel
import inputs
from benchlib import harness

GOAL_PERCENT = 2.0
GOAL_LARGE_FILE = 2.0
PEAK_AFTER_COMMANDS = 25
COPY_ONLY = {"フルパスをコピー": "True", "いつでもフォルダを開く": "False", "エクスプローラ": "False"}
OPENING = {"フルパスをコピー": "True", "いつでもフォルダを開く": "True", "エクスプローラ": "False"}


class ProgramRig:
    """The program started in a session of its own with the given marks; one() runs one
    folder command."""

    def __init__(self, stack, exe, name, marks, ini_bytes=None, clipboard_taken=False):
        self.session = stack.enter_context(benchlib.Session())
        self.app = self.session.program(exe, name, recorder=True)
        if ini_bytes:
            self.app.ini.write_text(inputs.settings_text(ini_bytes), encoding="utf-8")
        else:
            self.app.write_ini({"フォルダ": marks})
        self.clipboard_taken = clipboard_taken
        self.app.start()
        stack.callback(self.app.close)
        display = self.session.display
        self.watch = benchlib.IconWatch(display, benchlib.only_icon(display, self.app.proc),
                                        self.session.work / f"shots-{name}")

    def one(self):
        display = self.session.display
        if self.clipboard_taken:
            display.set_clipboard("他のプログラムの文字")
        before = display.screenshot(self.watch.scratch / "before-menu.png")
        display.click_icon(3)
        harness.wait_for(lambda: harness.changed_pixels(before, display.screenshot(
            self.watch.scratch / "menu.png")) > 2000, what="the folder menu")
        time.sleep(0.3)
        display.keys("Down", delay=0.3)  # Windowsフォルダ, the first entry
        start = benchlib.cpu(self.app.proc.pid)
        display.run("xdotool", "key", "Return")
        elapsed = self.watch.wait_cycle()
        spent = benchlib.cpu_delta_ms(start, benchlib.cpu(self.app.proc.pid))
        time.sleep(0.3)
        return {"ms": spent["ms"], "seconds": elapsed}

    def check_copied(self):
        copied = self.session.display.clipboard()
        if copied != "/":
            raise RuntimeError(f"the command did not copy Windowsフォルダ (clipboard {copied!r})")

    def opened(self):
        return self.app.opens()

    def peak_kb(self):
        return feel.status_kb(self.app.proc.pid, "VmHWM")


class ReferenceRig:
    def peak_kb(self):
        return feel.status_kb(self.proc.pid, "VmHWM")

    def __init__(self, stack, exe):
        self.session = stack.enter_context(benchlib.Session())
        display = self.session.display
        self.proc = subprocess.Popen([str(exe)], env=self.session.env(),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        stack.callback(harness.end_process, self.proc)
        self.rect = benchlib.only_icon(display, self.proc)
        time.sleep(0.5)
        self.watch = benchlib.IconWatch(display, self.rect, self.session.work / "shots-reference")

    def one(self):
        display = self.session.display
        x, y, w, h = self.rect
        display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))
        time.sleep(0.15)
        start = benchlib.cpu(self.proc.pid)
        display.run("xdotool", "click", "1")
        elapsed = self.watch.wait_cycle()
        spent = benchlib.cpu_delta_ms(start, benchlib.cpu(self.proc.pid))
        time.sleep(0.3)
        return {"ms": spent["ms"], "seconds": elapsed}


def rounds(rigs, runs):
    """{name: [result, …]}: `runs` rounds over every rig, each round starting one further
    along, after one warm-up command each."""
    names = list(rigs)
    for name in names:
        rigs[name].one()
    out = {name: [] for name in names}
    for i in range(runs):
        for k in range(len(names)):
            name = names[(i + k) % len(names)]
            out[name].append(rigs[name].one())
    return out


def run(program, reference, runs=20):
    with contextlib.ExitStack() as stack:
        rigs = {"copy": ProgramRig(stack, program, "copy", COPY_ONLY),
                "open": ProgramRig(stack, program, "open", OPENING),
                "clipboard": ProgramRig(stack, program, "clipboard", COPY_ONLY,
                                        clipboard_taken=True),
                "reference": ReferenceRig(stack, reference)}
        results = rounds(rigs, runs)
        for name in ("copy", "clipboard"):
            rigs[name].check_copied()
        # Peak memory once the program has run PEAK_AFTER_COMMANDS commands (the warm-up
        # included), beside the reference after as many clicks.
        for name in ("copy", "reference"):
            for _ in range(PEAK_AFTER_COMMANDS - runs - 1):
                rigs[name].one()
        peaks = {name: rigs[name].peak_kb() for name in ("copy", "reference")}
        if not any(o.kind in ("default", "explore") for o in rigs["open"].opened()):
            raise RuntimeError("the command with opening on opened nothing")
    spin = [r["ms"] for r in results["reference"]]
    out = {"reference": {"ms": feel.quartiles(spin)[1], "runs": len(spin)},
           "peak_kb": peaks, "commands": max(PEAK_AFTER_COMMANDS, runs + 1)}
    for name in ("copy", "open", "clipboard"):
        ours = [r["ms"] for r in results[name]]
        figure = feel.paired(ours, spin)
        figure["percent"] = tuple(100 * v for v in figure["ratio"])
        figure["seconds"] = feel.quartiles([r["seconds"] for r in results[name]])[1]
        out[name] = figure
    return out


def run_sizes(program, runs=20):
    """The copy-only command with a 1 KB and a 50 MB settings file, paired."""
    with contextlib.ExitStack() as stack:
        rigs = {"small": ProgramRig(stack, program, "small", COPY_ONLY, inputs.SMALL_BYTES),
                "large": ProgramRig(stack, program, "large", COPY_ONLY, inputs.LARGE_BYTES)}
        results = rounds(rigs, runs)
    return feel.paired([r["ms"] for r in results["large"]], [r["ms"] for r in results["small"]])


def main():
    program, reference = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    r = run(program, reference, runs)
    print(f"spinning reference: {r['reference']['ms']:.0f} ms")
    print(f"peak memory after {r['commands']} commands: {r['peak_kb']}")
    for name in ("copy", "open", "clipboard"):
        f = r[name]
        q1, med, q3 = f["percent"]
        print(f"folder command ({name:9s}) cpu {f['ours']:7.2f} ms = {med:.2f} % of the "
              f"reference (IQR {q1:.2f}–{q3:.2f} %, {f['runs']} pairs), goal < {GOAL_PERCENT:g} %")
    print(feel.show("folder command 50 MB", run_sizes(program, runs), "ms"))


if __name__ == "__main__":
    main()
