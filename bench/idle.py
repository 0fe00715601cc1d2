#!/usr/bin/env python3
"""The program left alone after start, beside the baseline tray program left alone in the
same display at the same time.

Two runs of both programs, each measured for the same window, from one second after both
icons docked:
1. Untraced: CPU time (scheduler time of all threads, and utime + stime in clock ticks) and
   each thread's voluntary context switches, i.e. every time a thread went to sleep and
   was woken again, whatever woke it.
2. Both started under strace (-f, every thread, from the first instruction), so that every
   wait is seen with its timeout. A wait that ends by its own timeout (poll and friends
   returning 0, a timed futex wait ending in ETIMEDOUT, a sleep) is a wake-up caused by a
   timer of the process; a wait that ends with a file descriptor ready was caused by
   another process (the X server, the bus); a poll with timeout 0 only looks and wakes
   nothing.

Qt itself has timers: its pixmap cache, filled by every icon painted, flushes itself once
30 seconds after its first use, in the bare baseline as much as here. So the goal's figure,
the wake-ups from the program's own timers, is its timer wake-ups beyond the baseline's;
each wake-up is listed with its moment and timeout in the results for a closer look.

Usage: bench/idle.py <koropon-navi> <baseline_tray> [seconds]
"""
import os
import re
import signal
import subprocess
import sys
import time
from collections import Counter
from pathlib import Path

import benchlib
from benchlib import harness

POLLS = {"poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait", "epoll_pwait2"}
SLEEPS = {"nanosleep", "clock_nanosleep"}
TRACED = sorted(POLLS | SLEEPS | {"futex", "restart_syscall"})
# A poll that only looks: timeout 0 (poll, epoll_wait) or a zero time (select, ppoll).
ZERO_TIMEOUT = re.compile(r"(?:, 0$|\{tv_sec=0, tv_[nu]sec=0\})")
# strace -f -ttt -T lines: "<tid> <time> name(args) = result <duration>", split in two
# ("name(args <unfinished ...>" and "<... name resumed>args) = result …") when another
# thread's call comes between.
WHOLE = re.compile(r"^(\d+)\s+([\d.]+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+)(.*?)(?:<([\d.]+)>)?$")
START = re.compile(r"^(\d+)\s+([\d.]+)\s+(\w+)\((.*) <unfinished \.\.\.>$")
RESUMED = re.compile(r"^(\d+)\s+([\d.]+)\s+<\.\.\. (\w+) resumed>(.*)\)\s+=\s+(-?\d+)(.*?)"
                     r"(?:<([\d.]+)>)?$")


def waits(trace_text):
    """Every finished wait: (end time, tid, name, args, result, rest of the line)."""
    pending = {}
    out = []
    for line in trace_text.splitlines():
        m = WHOLE.match(line)
        if m:
            tid, t, name, args, result, rest, took = m.groups()
            out.append((float(t) + float(took or 0), int(tid), name, args, int(result), rest))
            continue
        m = START.match(line)
        if m:
            pending[int(m.group(1))] = m.group(4)
            continue
        m = RESUMED.match(line)
        if m:
            tid, t, name, args, result, rest, _ = m.groups()
            out.append((float(t), int(tid), name, pending.pop(int(tid), "") + args,
                        int(result), rest))
    return out


def kind(name, args, result, rest):
    """How a wait ended: "timer", "fd", "look" (a poll that does not sleep), or None."""
    if name in POLLS:
        if ZERO_TIMEOUT.search(args):
            return "look"
        return "timer" if result == 0 else "fd" if result > 0 else None
    if name in SLEEPS:
        return "timer" if result == 0 else None
    if name == "futex":
        return "timer" if "ETIMEDOUT" in rest else None
    if name == "restart_syscall":
        # Only after a signal: what it resumes is unknown; a plain end counts as a timer.
        return "timer" if result == 0 else None
    return None


def classify(trace_text, since=0.0, until=float("inf"), start=0.0):
    """Counter of the kinds of wake-ups that ended within [since, until), and the timer
    wake-ups as (seconds after `start`, tid, call)."""
    counts, timers = Counter(), []
    for end, tid, name, args, result, rest in waits(trace_text):
        if not since <= end < until:
            continue
        k = kind(name, args, result, rest)
        if k:
            counts[k] += 1
        if k == "timer":
            timers.append((round(end - start, 3), tid, f"{name}({args[-40:]})"))
    return counts, timers


def untraced(procs, seconds):
    before = {n: (benchlib.cpu(p.pid), benchlib.context_switches(p.pid)) for n, p in procs.items()}
    time.sleep(seconds)
    out = {}
    for name, proc in procs.items():
        cpu0, ctx0 = before[name]
        ctx1 = benchlib.context_switches(proc.pid)
        switches = {tid: (ctx1[tid][0], ctx1[tid][1] - ctx0[tid][1])
                    for tid in ctx1 if tid in ctx0}
        out[name] = {"cpu": benchlib.cpu_delta_ms(cpu0, benchlib.cpu(proc.pid)),
                     "main_thread_wakeups": switches.get(proc.pid, ("", 0))[1],
                     "threads": {v[0]: v[1] for v in switches.values()}}
    return out


def both_docked(session, procs):
    def docked():
        for name, proc in procs.items():
            if proc.poll() is not None:
                raise RuntimeError(f"{name} ended at start")
        return len(session.display.tray_icons()) == 2
    harness.wait_for(docked, timeout=60, what="both tray icons")


def run_untraced(session, program, baseline, seconds):
    app = session.program(program, "idle", recorder=True)
    app.start()
    base = subprocess.Popen([str(baseline)], env=app.env, cwd=app.dir,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        procs = {"koropon-navi": app.proc, "baseline": base}
        both_docked(session, procs)
        time.sleep(1.0)
        return untraced(procs, seconds)
    finally:
        harness.end_process(base)
        app.close()
        benchlib.drop_stale_lock(session)


def run_traced(session, program, baseline, seconds):
    app = session.program(program, "idle-traced", recorder=True)
    logs = {name: session.work / f"strace-{name}.txt" for name in ("koropon-navi", "baseline")}
    tracers, started = {}, {}
    try:
        for name, exe in (("koropon-navi", app.exe), ("baseline", baseline)):
            started[name] = time.time()
            tracers[name] = subprocess.Popen(
                ["strace", "-f", "-qq", "-ttt", "-T", "-e", "trace=" + ",".join(TRACED),
                 "-o", str(logs[name]), str(exe)], env=app.env, cwd=app.dir,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        both_docked(session, tracers)
        since = time.time() + 1.0
        time.sleep(1.0 + seconds)
        until = time.time()
    finally:
        for tracer in tracers.values():
            # strace ends when the program it started ends.
            children = subprocess.run(["pgrep", "-P", str(tracer.pid)], capture_output=True,
                                      text=True).stdout.split()
            for child in children:
                os.kill(int(child), signal.SIGTERM)
            try:
                tracer.wait(10)
            except subprocess.TimeoutExpired:
                tracer.kill()
                tracer.wait(5)
        app.close()
        benchlib.drop_stale_lock(session)
    out = {}
    for name, log in logs.items():
        counts, timers = classify(log.read_text(), since, until, started[name])
        out[name] = {"waits": dict(counts), "timer_wakeups": timers}
    return out


def run(program, baseline, seconds=30):
    with benchlib.Session() as session:
        quiet = run_untraced(session, program, baseline, seconds)
        traced = run_traced(session, program, baseline, seconds)
    result = {name: dict(quiet[name], **traced[name], seconds=seconds) for name in quiet}
    ours, theirs = (result[n]["waits"].get("timer", 0) for n in ("koropon-navi", "baseline"))
    result["own_timer_wakeups"] = max(0, ours - theirs)
    return result


def main():
    program, baseline = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30
    result = run(program, baseline, seconds)
    for name in ("koropon-navi", "baseline"):
        r = result[name]
        w = r["waits"]
        print(f"idle {name:13s} {seconds:g} s: cpu_ms={r['cpu']['ms']:7.2f} "
              f"(ticks {r['cpu']['ticks_ms']:5.1f}) timer_wakeups={w.get('timer', 0)} "
              f"fd_wakeups={w.get('fd', 0)} main_thread_switches={r['main_thread_wakeups']} "
              f"threads={r['threads']}")
        for moment in r["timer_wakeups"]:
            print(f"  timer wake-up {moment[0]:7.3f} s after start, thread {moment[1]}: "
                  f"{moment[2]}")
    print(f"idle goal: 0 wake-ups from the program's own timers; it has "
          f"{result['own_timer_wakeups']} beyond the baseline's")


if __name__ == "__main__":
    main()
