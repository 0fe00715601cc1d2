"""An editor stand-in that saves the settings file in a tight loop, for the tests of saves
made while the program writes the file.

    python3 save_loop.py FILE in-place|rename STOP REPORT LAST

Until the file STOP exists: reads FILE, checks that its own last save is still there
(`[エディタ]` `保存=n`) and that the file was not wiped (the section line LAST is still there),
and saves the next number, in place (truncate, write) or by rename (a new file renamed
over it), with a pause of 0 to 2 ms between saves. Then writes a JSON report to REPORT:
saves, lost (saves of its own found replaced by an older text), wiped (reads that found
the file without its last section)."""
import json
import os
import random
import re
import sys
import time

SECTION = "[エディタ]"
SAVE = re.compile(r"^保存=(\d+)$", re.M)


def saved_text(text, n):
    if SAVE.search(text):
        return SAVE.sub(f"保存={n}", text, count=1)
    return text + ("" if text.endswith("\n") or not text else "\n") + f"{SECTION}\n保存={n}\n"


def main(path, mode, stop, report, last_section):
    saves = lost = wiped = 0
    while not os.path.exists(stop):
        with open(path, "rb") as f:
            text = f.read().decode("utf-8")
        if last_section not in text:
            wiped += 1
        found = SAVE.search(text)
        if saves and (not found or int(found.group(1)) != saves):
            lost += 1
        data = saved_text(text, saves + 1).encode("utf-8")
        if mode == "in-place":
            fd = os.open(path, os.O_WRONLY | os.O_TRUNC)
            os.write(fd, data)
            os.close(fd)
        else:
            temp = path + ".editor~"
            with open(temp, "wb") as f:
                f.write(data)
            os.replace(temp, path)
        saves += 1
        time.sleep(random.random() * 0.002)
    with open(report, "w") as f:
        json.dump({"saves": saves, "lost": lost, "wiped": wiped}, f)


if __name__ == "__main__":
    main(*sys.argv[1:6])
