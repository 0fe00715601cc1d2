#!/usr/bin/env python3
"""Which pages of a program's own file and of its shared libraries are resident at the first
menu, for the program and for the baseline tray, started as the feel benchmark starts them.

The kernel maps a file page that is already in the page cache together with the others of
its 64 KB window (fault-around), so the resident set of a file mapping grows by whole
windows: one function run at start maps its window. This lists, per 64 KB window of the
chosen files, how many pages each program has resident (read from /proc/PID/pagemap, which
needs root), marks the windows that only ours has, and names the symbols the window holds.

Usage: bench/page_windows.py <koropon-navi> <baseline_tray> <paint_watch> [runs] [file…]
  file: a part of the mapped file's name to look at (default: the program and libstdc++)
"""
import collections
import re
import struct
import subprocess
import sys
from pathlib import Path

import benchlib
import feel

PAGE = 4096
WINDOW = 64 * 1024


def mappings(pid):
    """[(start, end, perms, offset, path)] of the file mappings."""
    out = []
    for line in Path(f"/proc/{pid}/maps").read_text().splitlines():
        parts = line.split(None, 5)
        if len(parts) < 6 or not parts[5].startswith("/"):
            continue
        start, end = (int(x, 16) for x in parts[0].split("-"))
        out.append((start, end, parts[1], int(parts[2], 16), parts[5]))
    return out


def resident(pid, wanted):
    """{path: {"base": load address, "pages": set of file-relative page addresses}} of the
    files whose name contains one of `wanted` (addresses relative to the file's load base,
    which are the symbol table's addresses)."""
    maps = [m for m in mappings(pid) if any(w in Path(m[4]).name for w in wanted)]
    found = {}
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end, perms, offset, path in maps:
            entry = found.setdefault(path, {"base": None, "pages": set(), "perms": {}})
            if offset == 0 and entry["base"] is None:
                entry["base"] = start
            pagemap.seek(start // PAGE * 8)
            data = pagemap.read((end - start) // PAGE * 8)
            for i, (bits,) in enumerate(struct.iter_unpack("<Q", data)):
                if bits >> 63 & 1:
                    address = start + i * PAGE
                    entry["pages"].add(address)
                    entry["perms"][address] = perms
    for entry in found.values():
        base = entry["base"] or 0
        entry["pages"] = {a - base for a in entry["pages"]}
        entry["perms"] = {a - base: p for a, p in entry["perms"].items()}
    return found


def symbols(path):
    """Sorted [(address, size, name)] of the file's functions and objects."""
    table = []
    for dynamic in (False, True):
        args = ["nm", "-C", "-S", "--defined-only"] + (["-D"] if dynamic else []) + [path]
        out = subprocess.run(args, capture_output=True, text=True).stdout
        for line in out.splitlines():
            m = re.match(r"([0-9a-f]+) ([0-9a-f]+) [tTwWrRdDvV] (.*)", line)
            if m:
                table.append((int(m[1], 16), int(m[2], 16), m[3]))
        if table:
            break
    return sorted(set(table))


def snapshot_at_menu(wanted):
    """Patches the feel benchmark so that the moment it reads the peak after the first menu,
    the resident pages are taken too; returns the list they are appended to."""
    taken = []
    read = feel.status_kb

    def status_kb(pid, field):
        if field == "VmHWM":
            taken.append(resident(pid, wanted))
        return read(pid, field)

    feel.status_kb = status_kb
    return taken


def windows(pages):
    return collections.Counter(p // WINDOW for p in pages)


def ranges(pages):
    """"0x1000-0x3fff 0x8000-0x8fff" of a set of page addresses."""
    runs = []
    for page in sorted(pages):
        if runs and runs[-1][1] == page:
            runs[-1][1] = page + PAGE
        else:
            runs.append([page, page + PAGE])
    return " ".join(f"{a:#x}-{b - 1:#x}" for a, b in runs)


def report(name, ours, theirs, table, out):
    """Prints the windows of one file: pages in ours, in the baseline, and the symbols."""
    mine, base = windows(ours), windows(theirs)
    total_ours, total_theirs = len(ours) * 4, len(theirs) * 4
    print(f"\n{name}: ours {total_ours} KB resident, baseline {total_theirs} KB "
          f"({len(mine)} windows, {len(base)} windows)", file=out)
    for window in sorted(set(mine) | set(base)):
        lo, hi = window * WINDOW, (window + 1) * WINDOW
        names = [s for s in table if lo <= s[0] < hi and s[1] > 0]
        only = "OURS ONLY" if window not in base else ""
        print(f"  {lo:#09x} ours {mine[window] * 4:3d} KB  baseline {base[window] * 4:3d} KB  "
              f"{only}  {len(names)} symbols", file=out)
        print(f"    resident: {ranges(p for p in ours if p // WINDOW == window)}", file=out)
        for address, size, sym in sorted(names, key=lambda s: -s[1])[:12]:
            print(f"      {address:#09x} {size:6d}  {sym[:110]}", file=out)


def main():
    program, baseline, watch = (Path(a).resolve() for a in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    wanted = sys.argv[5:] or [program.name, "libstdc++"]
    taken = snapshot_at_menu(wanted + [baseline.name])
    with benchlib.Session() as session:
        app = session.program(program, "pages")
        watcher = feel.Watcher(watch, session.display)
        ours = lambda: feel.one_start(session, watcher, [str(app.exe)], app.env, app.dir,
                                      after_stop=lambda: benchlib.drop_stale_lock(session))
        theirs = lambda: feel.one_start(session, watcher, [str(baseline)], app.env, app.dir)
        feel.alternate(runs, ours, theirs)
    # alternate() takes one warm-up start of each, then pairs in alternating order.
    order = ["ours", "theirs"] + [who for i in range(runs)
                                  for who in (("ours", "theirs") if i % 2 == 0
                                              else ("theirs", "ours"))]
    last = {}
    for who, snap in zip(order, taken):
        last[who] = snap
    for w in wanted:
        def pick(snap, name_part):
            for path, entry in snap.items():
                if name_part in Path(path).name:
                    return path, entry["pages"]
            return None, set()
        path, ours_pages = pick(last["ours"], w)
        if path is None:
            continue
        part = baseline.name if w == program.name else w
        _, theirs_pages = pick(last["theirs"], part)
        # The program ran as a copy in the session's folder, which is gone by now.
        table = symbols(str(program) if w == program.name else path)
        report(Path(path).name + (" (against the baseline's own file)" if part != w else ""),
               ours_pages, theirs_pages, table, sys.stdout)


if __name__ == "__main__":
    main()
