"""Benchmarks on the real quarvel.exe, driven as the end-to-end tests drive it
(tests/e2e/driver.py), in the bench prefix:

  window_bench.py ticks LETTER FOLDER FINAL_LINE
      Ten ticks of LETTER:\\FOLDER, each in a fresh window right after the
      folder was opened (its subfolders are probed then): the seconds from
      the tick to the exact final line, and the slowest (scripts/bench sets
      it against a walk of the folder timed in the same run).
  window_bench.py busy LETTER FOLDER LINUX_FOLDER
      LETTER:\\FOLDER (a folder of many files, LINUX_FOLDER on Linux)
      ticked; then for 20 s a 77-byte file made and removed every 200 ms:
      the program's processor time against the seconds that passed, beside
      the same 20 s with nothing changing, and how long after the last
      change the exact line came.
  window_bench.py drive LETTER LINUX_ROOT
      The whole drive ticked; after its final line, Copy Sizes of the drive
      (what every row reads) against a walk of LINUX_ROOT by Python: every
      folder's bytes, files and folders.
"""
import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import driver  # noqa: E402
from driver import click, clipboard_lines, close_quarvel, status, wait_for, xdotool  # noqa: E402


def started():
    process, shown = driver.wait_for_window(driver.start_quarvel())
    if not shown:
        raise SystemExit("no window")
    return process


def ticks(letter, folder, expected):
    times = []
    for round_ in range(10):
        process = started()
        try:
            drive = wait_for(lambda: driver.drive_item(letter), timeout=30)
            click(drive["label"])
            entry = wait_for(lambda: driver.shown_folder(letter, folder), timeout=60)
            click(entry["label"])  # opens it: its subfolders are probed now
            start = time.monotonic()
            click(entry["box"])
            final = wait_for(lambda: status() == expected, timeout=120, step=0.02)
            seconds = time.monotonic() - start
            times.append(seconds if final else float("inf"))
        finally:
            close_quarvel(process)
    print("ten ticks of %s:\\%s right after it was opened: %s s to the exact figure" %
          (letter, folder, ", ".join(f"{t:.2f}" for t in times)))
    print(f"slowest {max(times):.2f} s")


def walked(root):
    """Every folder below root (inclusive): bytes, files and folders below it."""
    figures = {}
    for path, folders, files in os.walk(root, topdown=False):
        size = sum(os.lstat(os.path.join(path, name)).st_size for name in files)
        count_files, count_folders = len(files), len(folders)
        for name in folders:
            b, f, d = figures[os.path.join(path, name)]
            size, count_files, count_folders = size + b, count_files + f, count_folders + d
        figures[path] = (size, count_files, count_folders)
    return figures


def whole_drive(letter, root):
    platform = walked(root)
    total = platform[root][0]
    expected = "1 selected folder(s)   " + driver.format_size(total)
    process = started()
    try:
        drive = wait_for(lambda: driver.drive_item(letter), timeout=30)
        start = time.monotonic()
        click(drive["box"])
        final = wait_for(lambda: status() == expected, timeout=600, step=0.5)
        seconds = time.monotonic() - start
        print(f"{letter}: ticked: {'final' if final else 'NOT final'} line {status()!r} after {seconds:.1f} s")
        # Under Wine, following the drive would take an inotify watch a
        # folder: the program leaves it unfollowed, and the user's other
        # programs their watches.
        watches = driver.wine_server_watches()
        click(driver.drive_item(letter)["label"])
        xdotool("key", "ctrl+shift+c")
        lines = wait_for(lambda: (clipboard_lines() or [None])[0] == "Path\tBytes\tFiles\tFolders\tShare of its folder"
                         and clipboard_lines(), timeout=60)
        # After the copy, since it makes a file in the drive.
        told = driver.inotify_tells_a_change(root)
    finally:
        close_quarvel(process)
    allowed = int(Path("/proc/sys/fs/inotify/max_user_watches").read_text())
    print(f"{letter}: the prefix's Wine server held {watches} inotify watches after the tick (bound: a quarter "
          f"of {allowed}, {allowed // 4}); another program's watch {'was' if told else 'was NOT'} told of a change")
    copied = {}
    for line in (lines or [])[1:]:
        if not line:
            continue
        path, size, files, folders, _ = line.split("\t")
        relative = path[3:].rstrip("\\").replace("\\", "/")
        copied[os.path.join(root, relative) if relative else root] = (int(size), int(files), int(folders))
    missing = [path for path in platform if path not in copied]
    wrong = [path for path in platform if path in copied and copied[path] != platform[path]]
    print(f"{letter}: {len(platform)} folders on disk, {len(copied)} copied with their figures; "
          f"{len(missing)} without a figure, {len(wrong)} with another figure than the platform's walk")
    for path in (missing + wrong)[:5]:
        print(f"  {path}: copied {copied.get(path)}, walked {platform[path]}")


def processor_seconds(pid):
    """User and system time of the process and the children it waited for."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks_ = sum(int(value) for value in fields[11:15])
    return ticks_ / os.sysconf("SC_CLK_TCK")


def quarvel_pid():
    """The pid of quarvel.exe as Linux sees it in this prefix: the process
    Popen started may be a launcher that waits for it."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if Path(f"/proc/{pid}/comm").read_text().strip() != "quarvel.exe":
                continue
            if f"WINEPREFIX={driver.PREFIX}".encode() in Path(f"/proc/{pid}/environ").read_bytes().split(b"\0"):
                return int(pid)
        except OSError:
            continue
    raise SystemExit("no quarvel.exe process found in the prefix")


def share_of_a_core(pid, seconds, change=None):
    """The process's processor time over seconds of wall time, as a share of
    one core, calling change every 200 ms meanwhile when given."""
    start, used = time.monotonic(), processor_seconds(pid)
    step = 0
    while time.monotonic() - start < seconds:
        if change:
            change(step)
        step += 1
        time.sleep(0.2)
    return (processor_seconds(pid) - used) / (time.monotonic() - start)


def busy(letter, folder, root):
    total = sum(entry.stat().st_size for entry in os.scandir(root) if entry.is_file())
    expected = "1 selected folder(s)   " + driver.format_size(total)
    process = started()
    try:
        drive = wait_for(lambda: driver.drive_item(letter), timeout=30)
        click(drive["label"])
        entry = wait_for(lambda: driver.shown_folder(letter, folder), timeout=60)
        click(entry["box"])
        if not wait_for(lambda: status() == expected, timeout=300, step=0.2):
            raise SystemExit(f"the tick did not end in {expected!r}: {status()!r}")
        pid = quarvel_pid()
        idle = share_of_a_core(pid, 20)
        made = Path(root) / "busy.bin"

        def change(step):
            if step % 2 == 0:
                made.write_bytes(b"b" * 77)
            else:
                made.unlink(missing_ok=True)

        busy_share = share_of_a_core(pid, 20, change)
        made.unlink(missing_ok=True)
        last = time.monotonic()
        final = wait_for(lambda: status() == expected, timeout=60, step=0.05)
        after = time.monotonic() - last
        # The floor: one change alone, the program idle, costs a run. At a
        # quarter of a core, a change that just missed a run waits three
        # times its cost after it, and takes a run of its own: five runs.
        time.sleep(5)
        made.write_bytes(b"b" * 77)
        alone = time.monotonic()
        one = "1 selected folder(s)   " + driver.format_size(total + 77)
        followed = wait_for(lambda: status() == one, timeout=60, step=0.05)
        run = time.monotonic() - alone
        made.unlink(missing_ok=True)
    finally:
        close_quarvel(process)
    print(f"{letter}:\\{folder}: idle {idle:.1%} of a core; a file made and removed every 200 ms for 20 s: "
          f"{busy_share:.1%} of a core (goal: 25 % at most); the exact line "
          f"{'came' if final else 'did NOT come'} {after:.2f} s after the last change (goal: 2 s); "
          f"floor: one change alone {'shown' if followed else 'NOT shown'} after {run:.2f} s, so at a quarter of "
          f"a core up to {5 * run:.2f} s after a change that just missed a run")


if __name__ == "__main__":
    if sys.argv[1] == "ticks":
        ticks(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "busy":
        busy(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        whole_drive(sys.argv[2], sys.argv[3])
