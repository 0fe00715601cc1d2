#!/usr/bin/env python3
"""The program left alone after start, beside the baseline tray program left alone in the
same display at the same time.

Two windows of the same length, one after the other:
1. Untraced: CPU time (scheduler time of all threads, and utime + stime in clock ticks) and
   each thread's voluntary context switches, i.e. every time a thread went to sleep and
   was woken again, whatever woke it.
2. Under strace (-f, all threads): every wait of the event loops and the threads, sorted by
   how it ended. A wait that ends by its own timeout (poll and friends returning 0, a timed
   futex wait ending in ETIMEDOUT, a sleep) is a wake-up caused by a timer of the process;
   a wait that ends with a file descriptor ready was caused by another process (the X
   server, the bus). The first kind is the goal's figure: 0.

Usage: bench/idle.py <koropon-navi> <baseline_tray> [seconds]
"""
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
TRACED = sorted(POLLS | SLEEPS | {"futex", "restart_syscall", "timerfd_settime"})
# "<tid> name(args) = result" or "<tid> <... name resumed>args) = result".
# A poll that only looks: timeout 0 (poll, epoll_wait) or a zero time (select, ppoll).
ZERO_TIMEOUT = re.compile(r"(?:, 0$|\{tv_sec=0, tv_[nu]sec=0\})")
LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. (\w+) resumed>|(\w+)\()(.*)\)\s+=\s+(-?\d+|\?)(.*)$")


def classify(trace_text):
    """Counter of how the traced waits ended: timer, fd (another process), other; and the
    number of timers armed through timerfd."""
    counts = Counter()
    for line in trace_text.splitlines():
        m = LINE.match(line)
        if not m or m.group(5) == "?":
            continue
        name, args, result, rest = m.group(2) or m.group(3), m.group(4), int(m.group(5)), m.group(6)
        if name == "restart_syscall":
            # A wait that was under way when strace attached, resumed: what it resumes.
            resumed = re.search(r"resuming interrupted (\w+)", args)
            name = resumed.group(1) if resumed else name
        if name in POLLS:
            if not m.group(2) and ZERO_TIMEOUT.search(args):
                counts["nonblocking"] += 1  # a look without sleeping: no wake-up
            else:
                counts["timer" if result == 0 else "fd" if result > 0 else "other"] += 1
        elif name in SLEEPS:
            counts["timer" if result == 0 else "other"] += 1
        elif name == "futex":
            if "ETIMEDOUT" in rest:
                counts["timer"] += 1
            elif "FUTEX_WAIT" in args and result == 0:
                counts["futex-woken"] += 1
        elif name == "timerfd_settime":
            counts["timerfd-armed"] += 1
    return counts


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
                     "all_thread_wakeups": sum(v[1] for v in switches.values()),
                     "threads": {v[0]: v[1] for v in switches.values()}}
    return out


def traced(procs, seconds, workdir):
    tracers = {}
    for name, proc in procs.items():
        log = Path(workdir) / f"strace-{name}.txt"
        tracers[name] = (log, subprocess.Popen(
            ["strace", "-f", "-qq", "-e", "trace=" + ",".join(TRACED), "-o", str(log),
             "-p", str(proc.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    time.sleep(seconds)
    out = {}
    for name, (log, tracer) in tracers.items():
        tracer.send_signal(signal.SIGINT)  # detaches and leaves the program running
        tracer.wait(10)
        out[name] = classify(log.read_text() if log.exists() else "")
    return out


def run(program, baseline, seconds=30):
    with benchlib.Session() as session:
        app = session.program(program, "idle", recorder=True)
        app.start()
        base = subprocess.Popen([str(baseline)], env=app.env, cwd=app.dir,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            harness.wait_for(lambda: len(session.display.tray_icons()) == 2,
                             what="both tray icons")
            time.sleep(2.0)  # start-up behind both: the first paints, the settings file
            procs = {"koropon-navi": app.proc, "baseline": base}
            quiet = untraced(procs, seconds)
            waits = traced(procs, seconds, session.work)
            for name, proc in procs.items():
                if proc.poll() is not None:
                    raise RuntimeError(f"{name} ended while idle")
        finally:
            benchlib.stop(base)
            app.close()
    return {name: dict(quiet[name], waits=dict(waits[name]), seconds=seconds)
            for name in quiet}


def main():
    program, baseline = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30
    result = run(program, baseline, seconds)
    for name, r in result.items():
        w = r["waits"]
        print(f"idle {name:13s} {seconds:g} s: cpu_ms={r['cpu']['ms']:7.2f} "
              f"(ticks {r['cpu']['ticks_ms']:5.1f}) timer_wakeups={w.get('timer', 0)} "
              f"fd_wakeups={w.get('fd', 0)} main_thread_switches={r['main_thread_wakeups']} "
              f"all_threads={r['threads']}")
    print(f"idle goal: 0 timer wake-ups; koropon-navi has "
          f"{result['koropon-navi']['waits'].get('timer', 0)}")


if __name__ == "__main__":
    main()
