"""Benchmarks on the real quarvel.exe, driven as the end-to-end tests drive it
(tests/e2e/driver.py), in the bench prefix:

  window_bench.py ticks LETTER FOLDER FINAL_LINE
      Ten ticks of LETTER:\\FOLDER, each in a fresh window right after the
      folder was opened (its subfolders are probed then): the seconds from
      the tick to the exact final line, and the slowest (scripts/bench sets
      it against a walk of the folder timed in the same run).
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
        click(driver.drive_item(letter)["label"])
        xdotool("key", "ctrl+shift+c")
        lines = wait_for(lambda: (clipboard_lines() or [None])[0] == "Path\tBytes\tFiles\tFolders\tShare of its folder"
                         and clipboard_lines(), timeout=60)
    finally:
        close_quarvel(process)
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


if __name__ == "__main__":
    if sys.argv[1] == "ticks":
        ticks(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        whole_drive(sys.argv[2], sys.argv[3])
