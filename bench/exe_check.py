#!/usr/bin/env python3
"""The Windows build's .exe: its size and the DLLs it imports, read from its import tables
with the MinGW objdump.

Usage: bench/exe_check.py [koropon-navi.exe]   (default: build/windows/…/koropon-navi.exe)
Goals: under 1 MB (1 000 000 bytes); every imported DLL one that ships with Windows.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
DEFAULT_EXE = ROOT / "build" / "windows" / "src" / "platform" / "win32" / "koropon-navi.exe"
OBJDUMP = "x86_64-w64-mingw32-objdump"
SIZE_GOAL = 1_000_000

# DLLs that every supported Windows (10 and later) has in its system folder. A compiler's
# runtime (libstdc++-6, libgcc_s_seh-1, libwinpthread-1, the MSVC redistributables
# msvcp140 and vcruntime140) is not among them: those would have to travel with the .exe.
WINDOWS_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll",
    "dwmapi.dll", "gdi32.dll", "gdiplus.dll", "imm32.dll", "kernel32.dll", "kernelbase.dll",
    "msimg32.dll", "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "rpcrt4.dll",
    "secur32.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
    "ucrtbase.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll", "winmm.dll",
    "winspool.drv", "ws2_32.dll",
}


def is_windows_dll(name):
    name = name.lower()
    # The universal C runtime's API sets are part of Windows 10 and later.
    return name in WINDOWS_DLLS or name.startswith("api-ms-win-")


def run(exe=DEFAULT_EXE):
    exe = Path(exe)
    dump = subprocess.run([OBJDUMP, "-p", str(exe)], capture_output=True, text=True,
                          check=True).stdout
    # Both the import table and a delay-load table name their DLLs this way.
    dlls = sorted(set(re.findall(r"DLL Name:\s*(\S+)", dump)), key=str.lower)
    # The delay-load thunks that dlltool makes keep their DLL's name as a plain string in
    # the image, outside those tables: they are loaded when first called.
    named = {m.decode().lower() for m in re.findall(rb"[A-Za-z0-9_]+\.dll(?=\0)",
                                                     exe.read_bytes())}
    delayed = sorted(named - {d.lower() for d in dlls})
    return {"exe": str(exe), "bytes": exe.stat().st_size, "dlls": dlls, "delayed": delayed,
            "foreign": [d for d in dlls + delayed if not is_windows_dll(d)]}


def main():
    result = run(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_EXE)
    print(f"exe {result['exe']}: {result['bytes']} bytes (goal < {SIZE_GOAL})")
    print(f"exe imports: {', '.join(result['dlls'])}; loaded when first used: "
          f"{', '.join(result['delayed']) or 'none'}")
    print("exe imports only DLLs of Windows" if not result["foreign"]
          else f"exe imports DLLs that are not Windows': {', '.join(result['foreign'])}")


if __name__ == "__main__":
    main()
