#!/usr/bin/env python3
"""Runs every benchmark of bench/ and prints one table: for each goal the figure measured,
the reference measured in the same run, their ratio, the goal and whether it is met. The
same table goes, as Markdown with the date and the machine, to <out>/report.md, the raw
figures to <out>/results.json and each benchmark's own output to <out>/*.log.

scripts/bench builds what this needs and runs it. By hand:
  bench/report.py --linux-build build/linux --windows-exe build/windows/…/koropon-navi.exe
--only NAME (repeatable) runs some of them: their rows replace theirs in the README's table.
Exit status 1 when a goal is missed or a benchmark could not run.
"""
import argparse
import datetime
import json
import os
import platform
import re
import subprocess
import sys
import traceback
from pathlib import Path

import click
import exe_check
import feel
import folder_cpu
import idle
import inputs
import memory_growth
import wine_tray

ROOT = Path(__file__).resolve().parents[1]


class Row:
    def __init__(self, goal, measured, reference, ratio, target, met, long_measured=None):
        self.cells = [goal, measured, reference, ratio, target]
        self.met = met  # True, False, or None for a figure shown beside a goal
        # The Markdown table has room for a fuller figure than the console's.
        self.long_cells = [goal, long_measured or measured, reference, ratio, target]

    @property
    def verdict(self):
        return {True: "pass", False: "FAIL", None: "info"}[self.met]


def failed(goal, target, error):
    return Row(goal, f"not measured: {error}", "—", "—", target, False)


# --- the Google benchmarks ---------------------------------------------------------------
def google_benchmark(exe, out, name):
    """Runs one benchmark program; returns its console output and its JSON results."""
    json_path = out / f"{name}.json"
    proc = subprocess.run([str(exe), f"--benchmark_out={json_path}",
                           "--benchmark_out_format=json"], capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    (out / f"{name}.log").write_text(proc.stdout + proc.stderr)
    if proc.returncode != 0:
        raise RuntimeError(f"{exe.name} ended with {proc.returncode}")
    return proc.stdout, json.loads(json_path.read_text())["benchmarks"]


def ns_of(run):
    return run["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]


def micro(ns):
    return f"{ns / 1e3:.1f} µs" if ns < 1e6 else f"{ns / 1e6:.2f} ms"


def settings_rows(build, out, results):
    """The settings engine against plain reads and writes of the file; the goals are the
    ratios the benchmark itself prints."""
    text, runs = google_benchmark(build / "bench" / "profile_bench", out, "profile_bench")
    fastest = {}
    for run in runs:
        if run.get("run_type", "iteration") == "iteration" and not run.get("error_occurred"):
            fastest[run["name"]] = min(fastest.get(run["name"], float("inf")), ns_of(run))
    names = {"read one key": ("BM_ReadKey", "BM_ReadPlain", "plain read"),
             "write one key": ("BM_WriteKey", "BM_ReadWritePlain", "plain read + write")}
    rows = []
    for m in re.finditer(r"^\s+(read one key|write one key)\s+(\d+) KB:\s+([\d.]+) x .*?"
                         r"\(goal <= ([\d.]+) x\)\s+(met|MISSED)", text, re.M):
        what, kb, ratio, goal, verdict = m.groups()
        name, base, base_what = names[what]
        size = int(kb) * 1024
        ours, theirs = fastest.get(f"{name}/{size}"), fastest.get(f"{base}/{size}")
        results.setdefault("settings", []).append(
            {"what": what, "kb": int(kb), "ns": ours, "reference_ns": theirs,
             "ratio": float(ratio), "goal": float(goal)})
        rows.append(Row(f"Settings: {what}, {kb} KB file",
                        micro(ours) if ours else "—",
                        f"{base_what} {micro(theirs)}" if theirs else "—",
                        f"{float(ratio):.2f}×", f"≤ {float(goal):g}×", verdict == "met"))
    if not rows:
        raise RuntimeError("profile_bench printed no goals")
    return rows


def folder_table_rows(build, out, results):
    _, runs = google_benchmark(build / "bench" / "folder_table_bench", out, "folder_table_bench")
    median = {r["run_name"].split("/")[0]: ns_of(r) for r in runs
              if r.get("aggregate_name") == "median"}
    build_ns, reads_ns = median["BM_BuildFolderPaths"], median["BM_FourSettingsReads"]
    results["folder_table"] = {"median_ns": build_ns, "four_reads_ns": reads_ns}
    return [Row("Folder table build (median)", micro(build_ns),
                f"its 4 settings reads {micro(reads_ns)}",
                f"{build_ns / reads_ns:.2f}×", "< 1 ms", build_ns < 1e6)]


# --- the programs in a display -----------------------------------------------------------
def spread(figure, scale=1.0, unit="×", pairs="pairs"):
    """The median of the paired ratios with its interquartile range."""
    q1, med, q3 = (v * scale for v in figure["ratio"])
    return f"{med:.3f}{unit} (IQR {q1:.3f}–{q3:.3f}, {figure['runs']} {pairs})"


def paired_row(what, figure, unit, reference, goal, scale=1.0, pairs="pairs", digits=1):
    """A row of a paired figure against a goal on the median ratio (None: no goal)."""
    return Row(what, f"{figure['ours'] * scale:.{digits}f} {unit}",
               f"{reference} {figure['theirs'] * scale:.{digits}f} {unit}",
               spread(figure, pairs=pairs),
               f"≤ {goal:.2f}×" if goal else "—",
               figure["ratio"][1] <= goal if goal else None)


def qt_exe(build):
    return build / "src" / "platform" / "qt" / "koropon-navi"


def feel_rows(build, runs, results):
    r = feel.run(qt_exe(build), build / "bench" / "baseline_tray",
                 build / "bench" / "paint_watch", runs)
    results["feel"] = r
    base = "baseline tray"
    return [paired_row("Start → icon painted", r["icon"], "ms", base, 1.00, 1000),
            paired_row("Start → first menu painted (right click at the icon's paint)",
                       r["menu"], "ms", base + " + same QMenu", 1.00, 1000),
            paired_row("Peak memory (VmHWM) after the first menu", r["hwm_kb"], "MiB", base,
                       1.00, 1 / 1024),
            paired_row("Private memory (RssAnon) at the first menu", r["anon_kb"], "MiB", base,
                       1.05, 1 / 1024)]


def click_rows(build, runs, results):
    bench = build / "bench"
    r = click.run(qt_exe(build), bench / "baseline_tray", bench / "baseline_tray_work",
                  bench / "paint_watch", bench / "opener_stamp", runs)
    results["click"] = r
    rows = []
    for name, form in (("trayer", "trayer (XEmbed, the program's own QMenu)"),
                       ("gtk-sni-tray", "gtk-sni-tray (exported menu, drawn by the host)")):
        rows += [paired_row(f"Press on the icon → folder menu painted, {form}",
                            r[f"menu_{name}"], "ms", "stock Qt tray, same menu", click.GOAL,
                            1000, digits=2),
                 paired_row(f"Folder chosen (Return) → opener started, {form}",
                            r[f"open_{name}"], "ms", "stock Qt tray, same opener", click.GOAL,
                            1000, digits=2),
                 paired_row(f"Folder chosen (Return) → opener started, {form}, against a "
                            "reference that also shows a busy image",
                            r[f"open_busy_{name}"], "ms",
                            "stock Qt tray, same opener, icon changed", None, 1000,
                            digits=2),
                 paired_row(f"Folder chosen (Return) → opener started, {form}, against a "
                            "reference that does the same required work",
                            r[f"open_work_{name}"], "ms",
                            "Qt tray with the program's busy image and folder table", None,
                            1000, digits=2)]
    return rows


def memory_row(what, r):
    first = r["first"]
    return Row(f"{what} growth over {r['commands']} folder commands after the "
               f"first {r['warm']}", f"{r['rss_growth_kb']} KB",
               f"itself after the first {r['warm']}: {first['rss_kb'] / 1024:.1f} MiB",
               f"{r['rss_slope_kb']:.2f} KB a command", f"≤ {memory_growth.GOAL_KB} KB",
               r["rss_growth_kb"] <= memory_growth.GOAL_KB,
               long_measured=f"{r['rss_growth_kb']} KB (private memory "
                             f"{r['anon_growth_kb']} KB, {r['anon_slope_kb']:.2f} KB a command)")


def memory_rows(build, commands, results):
    r = memory_growth.run_linux(qt_exe(build), commands)
    results["memory"] = r
    return [memory_row("Resident memory", r)]


def wine_memory_rows(exe, commands, results):
    r = memory_growth.run_windows(exe, commands)
    results["wine_memory"] = r
    return [memory_row("Windows (Wine): resident memory", r)]


def command_rows(build, runs, results):
    r = folder_cpu.run(qt_exe(build), build / "bench" / "spin_reference", runs)
    results["folder_command"] = r
    spin = f"spinning pump {r['reference']['ms']:.0f} ms"
    rows = []
    for name, what in (("copy", "copy only"), ("open", "opening on (file-manager stand-in)"),
                       ("clipboard", "clipboard owned by another program")):
        f = r[name]
        q1, med, q3 = f["percent"]
        rows.append(Row(f"CPU of one folder command, {what}", f"{f['ours']:.2f} ms", spin,
                        f"{med:.2f} % (IQR {q1:.2f}–{q3:.2f} %, {f['runs']} pairs)",
                        f"< {folder_cpu.GOAL_PERCENT:g} %", med < folder_cpu.GOAL_PERCENT,
                        long_measured=f"{f['ours']:.2f} ms (click to normal image "
                                      f"{f['seconds']:.2f} s)"))
    peak, feel_peak = r["peak_kb"], results.get("feel", {}).get("hwm_kb")
    rows.append(Row(f"Peak memory (VmHWM) after {r['commands']} folder commands",
                    f"{peak['copy'] / 1024:.1f} MiB",
                    f"spinning tray after as many clicks {peak['reference'] / 1024:.1f} MiB"
                    + (f"; ours after the first menu {feel_peak['ours'] / 1024:.1f} MiB"
                       if feel_peak else ""),
                    f"{peak['copy'] / feel_peak['ours']:.3f}× the first menu's" if feel_peak
                    else "—", "—", None))
    return rows


def size_rows(build, runs, results):
    r = inputs.run(qt_exe(build), build / "bench" / "paint_watch", runs)
    r["command_50mb"] = folder_cpu.run_sizes(qt_exe(build), runs)
    results["input_size"] = r
    mb = r["settings_50mb"]["bytes"] / 1e6
    return [paired_row(f"Start → icon painted, {mb:.0f} MB settings file", r["settings_50mb"],
                       "ms", "1 KB file", 3.0, 1000),
            paired_row(f"CPU of one folder command, {mb:.0f} MB settings file",
                       r["command_50mb"], "ms", "1 KB file", folder_cpu.GOAL_LARGE_FILE),
            paired_row(f"Start → icon painted, {inputs.MANY_FILES // 1000}k files in the program "
                       "folder", r["files_100k"], "ms", "empty folder", 1.10, 1000)]


def wine_rows(build, exe, runs, seconds, command_runs, results):
    r = wine_tray.run(exe, exe.parents[3] / "bench" / "minimal_win32_tray.exe",
                      build / "bench" / "paint_watch", runs, seconds, command_runs)
    results["wine"] = r
    ref = "minimal Win32 tray"
    c, i = r["command"], r["idle"]
    own = max(0, i["ours"]["wakeups"] - i["theirs"]["wakeups"])
    # Each pair compares the medians of a block of alternated starts of each program.
    blocks = f"pairs of {wine_tray.BLOCK}-start blocks"
    return [paired_row("Windows (Wine): start → icon painted", r["icon"], "ms", ref,
                       wine_tray.GOAL_TIME, 1000, blocks),
            paired_row("Windows (Wine): start → icon painted, the reference against itself",
                       r["noise"], "ms", "the same program", None, 1000, blocks),
            paired_row("Windows (Wine): working set 1 s after the icon", r["rss_kb"], "MiB", ref,
                       wine_tray.GOAL_MEMORY, 1 / 1024, blocks),
            Row("Windows (Wine): CPU of one folder command", f"{c['ms'][1]:.2f} ms",
                "its own pause", f"{c['percent'][1]:.2f} % (IQR {c['percent'][0]:.2f}–"
                f"{c['percent'][2]:.2f} %, {c['runs']} runs)", f"< {folder_cpu.GOAL_PERCENT:g} %",
                c["percent"][1] < folder_cpu.GOAL_PERCENT),
            Row(f"Windows (Wine): idle {i['seconds']:g} s, wake-ups", str(i["ours"]["wakeups"]),
                f"{ref} {i['theirs']['wakeups']}", f"{own} beyond the reference's",
                "0 beyond the reference's", own == 0)]


def idle_rows(build, seconds, results):
    r = idle.run(build / "src" / "platform" / "qt" / "koropon-navi",
                 build / "bench" / "baseline_tray", seconds)
    results["idle"] = r
    ours, theirs = r["koropon-navi"], r["baseline"]
    s = f"{seconds:g} s"
    ratio = lambda a, b: f"{a / b:.2f}×" if b else "—"
    own = r["own_timer_wakeups"]
    return [Row(f"Idle {s}: timer wake-ups", f"{ours['waits'].get('timer', 0)}, {own} own",
                f"baseline tray {theirs['waits'].get('timer', 0)}", "—",
                "0 beyond Qt's", own == 0,
                long_measured=f"{ours['waits'].get('timer', 0)}, {own} beyond the baseline's"),
            Row(f"Idle {s}: main-thread wake-ups",
                str(ours["main_thread_wakeups"]), f"baseline tray {theirs['main_thread_wakeups']}",
                ratio(ours["main_thread_wakeups"], theirs["main_thread_wakeups"]), "—", None),
            Row(f"Idle {s}: CPU time", f"{ours['cpu']['ms']:.2f} ms",
                f"baseline tray {theirs['cpu']['ms']:.2f} ms",
                ratio(ours["cpu"]["ms"], theirs["cpu"]["ms"]), "—", None)]


def exe_rows(exe, results):
    r = exe_check.run(exe)
    results["exe"] = r
    goal_mb = exe_check.SIZE_GOAL / 1e6
    return [Row("Windows .exe size", f"{r['bytes'] / 1e6:.3f} MB", "—",
                f"{r['bytes'] / exe_check.SIZE_GOAL:.2f} of goal", f"< {goal_mb:g} MB",
                r["bytes"] < exe_check.SIZE_GOAL,
                long_measured=f"{r['bytes'] / 1e6:.3f} MB ({r['bytes']} bytes)"),
            Row("Windows .exe imports", f"{len(r['dlls'])} DLLs", "—",
                f"{len(r['foreign'])} not Windows'", "only Windows DLLs", not r["foreign"],
                long_measured=", ".join(r["dlls"]) + (
                    "; loaded when first used: " + ", ".join(r["delayed"]) if r["delayed"]
                    else ""))]


# --- the report --------------------------------------------------------------------------
def machine():
    model = "unknown CPU"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    return f"{model}, {os.cpu_count()} cores, Linux {platform.release()}"


HEADER = ["What", "Measured", "Reference (same run)", "Ratio", "Goal", "Result"]


def text_table(rows):
    cells = [HEADER] + [r.cells + [r.verdict] for r in rows]
    widths = [max(len(c[i]) for c in cells) for i in range(len(HEADER))]
    line = lambda c: "  ".join(v.ljust(w) for v, w in zip(c, widths)).rstrip()
    return "\n".join([line(cells[0]), line(["-" * w for w in widths])] + [line(c) for c in cells[1:]])


CONDITIONS = (
    "Linux build of the `linux` preset; the programs run in Xvfb with trayer as the tray, a "
    "session bus and the runtime directory on tmpfs. Times run from the process start to "
    "the icon, or the menu a right click opens the moment the icon shows, being painted "
    "on the screen (bench/paint_watch reads the screen). Runs alternate with the "
    "reference measured in the same run, and each ratio is the median of the paired ratios "
    "with its interquartile range (IQR): plain reads and writes of the same file, the "
    "baseline tray program with the same folder menu (bench/baseline_tray), a program "
    "spinning its event pump for the same second (bench/spin_reference), the same program "
    "with a 1 KB settings file or an empty folder. Windows `.exe` of the `windows` preset, "
    "under Wine against the smallest Win32 tray built with the same flags "
    "(bench/minimal_win32_tray), with one wineserver and its explorer kept alive; there "
    f"each paired ratio compares the medians of a block of {wine_tray.BLOCK} alternated "
    "starts of each program, as Wine's start times swing with the host's load. The click "
    "rows time a running program, from the right press on its icon (bench/paint_watch "
    "notes when the X server took it) to the menu painted, and from the Return that "
    "chooses Windowsフォルダ to the start of a stand-in opener on PATH "
    "(bench/opener_stamp), on trayer and on gtk-sni-tray, against the stock Qt tray "
    "(bench/baseline_tray with the same menu as its context menu); the choice rows also "
    "against that tray changing its icon around the open, and against the tray that does "
    "the program's own busy image and folder table before it (bench/baseline_tray_work). "
    "The memory rows give a folder command through the menu after another and read the "
    "resident set (VmRSS) after each.")


def markdown_row(row):
    esc = lambda v: v.replace("|", "\\|")
    return "| " + " | ".join(esc(v) for v in row.long_cells + [row.verdict]) + " |"


def markdown(rows, when, where):
    out = [f"Measured {when} on {where}.", "", CONDITIONS, "",
           "| " + " | ".join(HEADER) + " |", "|" + "---|" * len(HEADER)]
    out += [markdown_row(r) for r in rows]
    return "\n".join(out) + "\n"


def merged_markdown(previous, rows, names, when, where):
    """The table of an earlier run (the README's) with the rows of the benchmarks run now in
    place of theirs, and a line that says when those were measured."""
    fresh = {r.long_cells[0]: markdown_row(r) for r in rows}
    note = f"Rows of: {'; '.join(names)}, measured {when} on {where}."
    lines = previous.strip().splitlines()
    known = {line[2:].split(" | ", 1)[0] for line in lines if line.startswith("| ")}
    out, placed, noted = [], set(), False
    for line in lines:
        if line.startswith("Rows of: ") and \
                set(line[len("Rows of: "):].split(", measured ")[0].split("; ")) == set(names):
            continue  # the note of an earlier run of the same benchmarks
        what = line[2:].split(" | ", 1)[0] if line.startswith("| ") else None
        if what in fresh:
            # A row the earlier table lacks follows the one it follows in this run.
            order = list(fresh)
            for w in order[order.index(what):]:
                if w != what and w in known:
                    break
                out.append(fresh[w])
                placed.add(w)
            continue
        if not noted and line.startswith("| " + HEADER[0] + " |"):
            if out and out[-1] != "":
                out.append("")
            out += [note, ""]
            noted = True
        out.append(line)
    # Rows that the earlier table did not have go at its end.
    out += [fresh[w] for w in fresh if w not in placed]
    out = [line for i, line in enumerate(out) if line or i == 0 or out[i - 1]]
    return "\n".join(out) + "\n"


def readme_table():
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    return text.split("<!-- bench:begin -->", 1)[1].split("<!-- bench:end -->", 1)[0]


# The benchmarks by the names --only takes, in the table's order.
STEP_NAMES = ["settings", "folder-table", "feel", "click", "command", "memory", "size", "idle",
              "exe", "wine", "wine-memory"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--linux-build", type=Path, default=ROOT / "build" / "linux")
    parser.add_argument("--windows-exe", type=Path, default=exe_check.DEFAULT_EXE)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "bench")
    parser.add_argument("--startup-runs", type=int, default=20)
    parser.add_argument("--command-runs", type=int, default=20)
    parser.add_argument("--idle-seconds", type=float, default=30)
    parser.add_argument("--memory-commands", type=int, default=memory_growth.COMMANDS)
    parser.add_argument("--only", action="append", choices=STEP_NAMES, metavar="NAME",
                        help="run only this benchmark (repeatable): its rows replace theirs in "
                             "the README's table, the other rows stay; one of "
                             + ", ".join(STEP_NAMES))
    args = parser.parse_args()
    build, out = args.linux_build.resolve(), args.out.resolve()
    out.mkdir(parents=True, exist_ok=True)
    when = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
    where = machine()
    results = {"date": when, "machine": where}

    steps = {
        "settings": ("settings engine", "≤ 3× / ≤ 4×", lambda: settings_rows(build, out, results)),
        "folder-table": ("folder table", "< 1 ms",
                         lambda: folder_table_rows(build, out, results)),
        "feel": ("start to icon and menu painted, memory", "≤ 1.00×, ≤ 1.05×",
                 lambda: feel_rows(build, args.startup_runs, results)),
        "click": ("press to menu and choice to opener", "≤ 1.05×",
                  lambda: click_rows(build, args.startup_runs, results)),
        "command": ("CPU during one folder command", "< 2 %",
                    lambda: command_rows(build, args.command_runs, results)),
        "memory": ("memory over folder commands", f"≤ {memory_growth.GOAL_KB} KB",
                   lambda: memory_rows(build, args.memory_commands, results)),
        "size": ("input size: 50 MB settings, 100k files", "≤ 3×, ≤ 2×, ≤ 1.1×",
                 lambda: size_rows(build, args.startup_runs, results)),
        "idle": (f"idle {args.idle_seconds:g} s", "0 timer wake-ups",
                 lambda: idle_rows(build, args.idle_seconds, results)),
        "exe": ("Windows .exe", "< 1 MB, only DLLs of Windows",
                lambda: exe_rows(args.windows_exe, results)),
        "wine": ("Windows build under Wine", "≤ 1.00×, ≤ 1.05×",
                 lambda: wine_rows(build, args.windows_exe.resolve(), args.startup_runs,
                                   args.idle_seconds, args.command_runs, results)),
        "wine-memory": ("Windows build's memory over folder commands under Wine",
                        f"≤ {memory_growth.GOAL_KB} KB",
                        lambda: wine_memory_rows(args.windows_exe.resolve(), args.memory_commands,
                                                 results)),
    }
    assert list(steps) == STEP_NAMES
    chosen = args.only or STEP_NAMES
    rows = []
    for name, target, step in (steps[n] for n in STEP_NAMES if n in chosen):
        print(f"bench: {name} …", file=sys.stderr, flush=True)
        try:
            rows += step()
        except Exception as error:  # one benchmark that cannot run still leaves the others
            traceback.print_exc(file=sys.stderr)
            rows.append(failed(name, target, f"{type(error).__name__}: {error}"))

    (out / "results.json").write_text(json.dumps(results, indent=2, ensure_ascii=False) + "\n")
    (out / "report.md").write_text(
        merged_markdown(readme_table(), rows, [steps[n][0] for n in STEP_NAMES if n in chosen],
                        when, where)
        if args.only else markdown(rows, when, where))
    print(f"\nBenchmarks, {when}, {where}\n")
    print(text_table(rows))
    missed = [r for r in rows if r.met is False]
    print(f"\n{'All goals met' if not missed else f'{len(missed)} goal(s) MISSED'}; "
          f"Markdown in {out / 'report.md'}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
