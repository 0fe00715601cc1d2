#!/usr/bin/env python3
"""Lists the program's functions that run from its start to its first menu, for the Linux
build's link to place together (cmake/start_functions.txt).

The kernel maps a file page already in the page cache with the others of its 64 KB window,
so code that runs at start and lies among code that does not maps all of it. The program
runs twice as the feel benchmark runs it: once to write its settings file, then under
callgrind, which sees every function entered, until its menu has opened on a right click.
Each function is written as the input section that -ffunction-sections gives it, with the
other names at its address (a constructor's complete and base forms share one body).

Usage: bench/start_functions.py <koropon-navi built with -ffunction-sections> [out]
       bench/start_functions.py --check <koropon-navi> [list]

With --check it profiles nothing: it fails, naming them, when names of the list are no
longer functions of the program (a rename or a removal left the list behind), so the test
command says when the list is to be written again.
"""
import collections
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def ran_functions(callgrind_out):
    """Names of the functions with a cost of their own in the profile. Any object's: callgrind
    does not always name the program's (it shows "???"), and the program's own symbol table
    picks its functions out afterwards."""
    names, objects = {}, {}

    def ref(text, table):
        m = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not m:
            return text
        if m[2] is not None:
            table[m[1]] = m[2]
        return table[m[1]]

    fn = None
    after_call = False
    ran = set()
    for line in Path(callgrind_out).read_text(errors="replace").splitlines():
        if line.startswith("ob="):
            ref(line[3:], objects)
        elif line.startswith("fn="):
            fn = ref(line[3:], names)
        elif line.startswith("cob="):
            ref(line[4:], objects)
        elif line.startswith("cfn="):
            ref(line[4:], names)
        elif line.startswith("calls="):
            after_call = True  # the next cost line is the call's, not the function's own
        elif line[:1].isdigit() or line[:1] in "+-*":
            if after_call:
                after_call = False
            elif fn:
                ran.add(fn.split("'")[0])  # callgrind marks recursion levels with '
    return ran


def sections(exe, ran):
    """The input section names of the functions in `ran`, with their aliases."""
    out = subprocess.run(["nm", "--defined-only", str(exe)], capture_output=True, text=True,
                         check=True).stdout
    at = collections.defaultdict(set)
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwW":
            at[parts[0]].add(parts[2])
    found = set()
    for group in at.values():
        if group & ran:
            found |= group
    # main and the static initialisers are in .text.startup, which the link takes whole.
    return sorted(f".text.{n}" for n in found
                  if n != "main" and not n.startswith("_GLOBAL__sub_I"))


def profile(exe):
    import benchlib  # the profile's display and tray hosts; the check needs none of them
    from benchlib import harness
    with benchlib.Session() as session:
        app = session.program(exe, "start")
        first = subprocess.Popen([str(app.exe)], env=app.env, cwd=app.dir,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        benchlib.only_icon(session.display, first)
        harness.end_process(first)
        benchlib.drop_stale_lock(session)
        harness.wait_for(lambda: not session.display.tray_icons(), what="an empty tray")
        work = Path(tempfile.mkdtemp(prefix="koropon-start-"))
        out = work / "callgrind.out"
        vgdb = f"--vgdb-prefix={work / 'vgdb'}"
        proc = subprocess.Popen(["valgrind", "--tool=callgrind", "--demangle=no", vgdb,
                                 f"--callgrind-out-file={out}", str(app.exe)],
                                env=app.env, cwd=app.dir, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        x, y, w, h = benchlib.only_icon(session.display, proc, timeout=120)
        time.sleep(2)
        session.display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2),
                            "click", "3")
        time.sleep(8)  # the menu, under callgrind's slowness
        # The profile up to the open menu, without the exit that follows.
        subprocess.run(["callgrind_control", vgdb, "--dump", str(proc.pid)], check=True,
                       stdout=subprocess.DEVNULL)
        harness.end_process(proc)
        if proc.returncode != 0:
            raise RuntimeError(f"the program ended with {proc.returncode}")
        dumps = sorted(work.glob("callgrind.out.*"))
        if not dumps:
            raise RuntimeError("callgrind wrote no profile at the menu")
        return ran_functions(dumps[0])


def listed(path):
    return [line for line in Path(path).read_text().splitlines() if line.startswith(".text.")]


def check(exe, path):
    out = subprocess.run(["nm", "--defined-only", str(exe)], capture_output=True, text=True,
                         check=True).stdout
    present = {f".text.{parts[2]}" for parts in (line.split() for line in out.splitlines())
               if len(parts) == 3}
    stale = [name for name in listed(path) if name not in present]
    if stale:
        print(f"{len(stale)} names of {path} are no functions of {exe}:")
        print("".join(f"  {name}\n" for name in stale), end="")
        print(f"write the list again: bench/start_functions.py {exe}")
        return 1
    print(f"{path}: every name is a function of the program")
    return 0


def main():
    if sys.argv[1] == "--check":
        target = sys.argv[3] if len(sys.argv) > 3 else ROOT / "cmake" / "start_functions.txt"
        sys.exit(check(Path(sys.argv[2]), target))
    exe = Path(sys.argv[1]).resolve()
    target = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "cmake" / "start_functions.txt"
    found = sections(exe, profile(exe))
    header = ("# The program's functions that run from its start to its first menu, as input\n"
              "# sections; written by bench/start_functions.py. A name that no longer exists\n"
              "# is ignored, a function missing here only costs memory.\n")
    target.write_text(header + "".join(n + "\n" for n in found))
    print(f"{len(found)} sections written to {target}")


if __name__ == "__main__":
    main()
