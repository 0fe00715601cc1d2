"""What the benchmarks that drive real programs share: figures read from /proc, a private
session bus, a runtime directory on tmpfs, and the tray icon's image as the screen shows it.

The programs run in a virtual display (tests/e2e/harness.py) as they would on a desktop:
with a session bus, and with the runtime directory (where the instance lock lives) on tmpfs,
as /run/user/<uid> is there.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import builds  # noqa: E402
import harness  # noqa: E402

CLOCK_TICK_MS = 1000 / os.sysconf("SC_CLK_TCK")


# --- figures of a running process -------------------------------------------------------
def threads(pid):
    return [t for t in Path(f"/proc/{pid}/task").iterdir()]


def cpu_ns(pid):
    """CPU time of all the process's live threads in nanoseconds (schedstat: the
    scheduler's own account, exact to the nanosecond)."""
    total = 0
    for task in threads(pid):
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total


def cpu_ticks_ms(pid):
    """utime + stime of the whole process in milliseconds, in whole clock ticks."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * CLOCK_TICK_MS


def cpu(pid):
    return {"ns": cpu_ns(pid), "ticks_ms": cpu_ticks_ms(pid)}


def cpu_delta_ms(before, after):
    return {"ms": (after["ns"] - before["ns"]) / 1e6,
            "ticks_ms": after["ticks_ms"] - before["ticks_ms"]}


def context_switches(pid):
    """{tid: (thread name, voluntary switches, involuntary switches)}."""
    out = {}
    for task in threads(pid):
        try:
            status = dict(line.split(":\t", 1) for line in
                          (task / "status").read_text().splitlines() if ":\t" in line)
        except (FileNotFoundError, ProcessLookupError):
            continue
        out[int(task.name)] = (status["Name"].strip(), int(status["voluntary_ctxt_switches"]),
                               int(status["nonvoluntary_ctxt_switches"]))
    return out


def peak_rss_kb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


# --- the session around the programs -----------------------------------------------------
class Session:
    """A virtual display with a tray, a private session bus and a runtime directory on
    tmpfs; `env` is what a program started in it gets."""

    def __init__(self):
        self.work = Path(tempfile.mkdtemp(prefix="koropon-bench-"))
        shm = Path("/dev/shm")
        self.runtime = Path(tempfile.mkdtemp(prefix="koropon-bench-run-",
                                             dir=shm if shm.is_dir() else None))
        self.runtime.chmod(0o700)
        self.display = harness.Display()
        read_fd, write_fd = os.pipe()
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile",
             f"--address=unix:path={self.runtime / 'bus'}", f"--print-address={write_fd}"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            self.bus_address = pipe.readline().strip()

    def program(self, exe, name, recorder=False):
        """A copy of the program in a folder of its own with this session's runtime
        directory. With the recorder (stand-ins for the file manager on PATH) it has the
        harness's recorded bus, otherwise this session's."""
        program = harness.Program(builds.BUILDS["linux"], exe, self.display, self.work / name,
                                  recorder=recorder)
        program.env["XDG_RUNTIME_DIR"] = str(self.runtime)
        if not recorder:
            program.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return program

    def env(self):
        return dict(self.display.env, DBUS_SESSION_BUS_ADDRESS=self.bus_address,
                    XDG_RUNTIME_DIR=str(self.runtime))

    def close(self):
        if self.bus.poll() is None:
            self.bus.terminate()
            self.bus.wait(5)
        self.display.close()
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.rmtree(self.runtime, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def drop_stale_lock(session):
    """A program ended by a signal leaves its instance lock behind; the next start would
    take it over, a path that a normal exit never leaves for the next start."""
    (session.runtime / "koropon-navi.lock").unlink(missing_ok=True)


# --- the tray icon on the screen ---------------------------------------------------------
class IconWatch:
    """Pictures of one docked tray icon, to see it change to another image and back."""

    def __init__(self, display, rect, scratch):
        self.display, self.rect, self.scratch = display, rect, Path(scratch)
        self.scratch.mkdir(parents=True, exist_ok=True)
        self.normal = self.shot("normal")
        self._n = 0

    def shot(self, name):
        return self.display.region_shot(self.scratch / f"{name}.png", self.rect)

    def _differs(self):
        self._n += 1
        return harness.changed_pixels(self.normal, self.shot(f"poll{self._n % 2}")) > 20

    def wait_cycle(self, timeout=10):
        """Waits for another image, then for the normal one again; returns the seconds
        from the call to the normal image's return."""
        start = time.monotonic()
        harness.wait_for(self._differs, timeout=timeout, step=0.02, what="the busy image")
        harness.wait_for(lambda: not self._differs(), timeout=timeout, step=0.02,
                         what="the normal image to come back")
        return time.monotonic() - start


def only_icon(display, proc, timeout=30):
    """The rectangle of the one icon in the tray, once it has docked."""
    def found():
        if proc.poll() is not None:
            raise RuntimeError("the program ended before its icon appeared")
        icons = display.tray_icons()
        return icons[0] if len(icons) == 1 else None
    return harness.wait_for(found, timeout=timeout, step=0.01, what="the tray icon")
