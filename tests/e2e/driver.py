"""What the end-to-end tests and the stress driver share: the real quarvel.exe
under Wine on a virtual display, real X input (xdotool) and reading the window
from outside the process (probe.exe).

The prefix is build/wine/$QUARVEL_E2E_PREFIX (e2e unless told otherwise) and
the display $QUARVEL_E2E_DISPLAY, both prepared by the scripts that run these.
"""
import os
import re
import subprocess
import time
from fractions import Fraction
from pathlib import Path

BUILD = Path(os.environ["QUARVEL_BUILD"])
PREFIX = Path(os.environ["QUARVEL_WINE_ROOT"]) / os.environ.get("QUARVEL_E2E_PREFIX", "e2e")
ARTIFACTS = BUILD / "artifacts"
ENV = dict(os.environ, WINEPREFIX=str(PREFIX), DISPLAY=os.environ["QUARVEL_E2E_DISPLAY"], WINEDEBUG="-all")

EMPTY_STATUS = "0 selected folder(s)   "


# Where quarvel.exe and probe.exe are started from: the build tree unless a
# folder of copies is named (the stress prefix maps no drive to the build tree).
BIN = os.environ.get("QUARVEL_E2E_BIN")
QUARVEL_EXE = Path(BIN) / "quarvel.exe" if BIN else BUILD / "app" / "quarvel.exe"
PROBE_EXE = Path(BIN) / "probe.exe" if BIN else BUILD / "tests" / "probe.exe"


def pe_magic(exe):
    """The optional header's magic: 0x10B for a 32-bit image, 0x20B for 64."""
    image = Path(exe).read_bytes()
    header = int.from_bytes(image[0x3C:0x40], "little")
    return int.from_bytes(image[header + 24:header + 26], "little")


# The build tree's architecture, as scripts/build-env and the release zips name it.
ARCH, PLATFORM = ("i686", "win32") if pe_magic(BUILD / "app" / "quarvel.exe") == 0x10B else ("x86_64", "win64")


def start_quarvel(*arguments, exe=QUARVEL_EXE):
    return subprocess.Popen(["wine", str(exe), *arguments], env=ENV, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def close_quarvel(process, timeout=20):
    """Asks the window to close (WM_CLOSE, as a window manager or taskkill
    does) and waits for the process: its exit code, or None when it had to
    be killed."""
    probe("post", "quarvel", "0x0010", "0")
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        return None


def wine(*args, timeout=30):
    return subprocess.run(["wine", *map(str, args)], env=ENV, capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL)


def probe(*args):
    result = subprocess.run(["wine", str(PROBE_EXE), *map(str, args)], env=ENV,
                            capture_output=True, timeout=30, stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode("utf-8", "replace").replace("\r", "")


def status():
    code, out = probe("status")
    match = re.search(r"^status=(.*)\|$", out, re.M)
    return match.group(1) if match else None


def window(caption):
    code, out = probe("window", caption)
    if code != 0:
        return None
    match = re.search(r"rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) enabled=(\d) visible=(\d) owner=(.*)$", out, re.M)
    left, top, right, bottom, enabled, visible, owner = match.groups()
    return {"rect": tuple(map(int, (left, top, right, bottom))), "enabled": enabled == "1", "owner": owner}


def point(text):
    return tuple(map(int, text.split(","))) if text else None


def items():
    """Tree items in depth-first order: depth, text, state, and where shown,
    the screen points of the label, the check box and the expand button."""
    code, out = probe("items")
    return parse_items(out)


def state():
    """The status line's text and the tree items, read in one go."""
    code, out = probe("state")
    match = re.search(r"^status=(.*)\|$", out, re.M)
    return (match.group(1) if match else None), parse_items(out)


def parse_items(out):
    found = []
    for line in out.splitlines():
        match = re.match(r"item depth=(\d+) state=0x([0-9a-f]+) text=(.*?)"
                         r"(?: label=(\d+,\d+))?(?: box=(\d+,\d+))?(?: button=(\d+,\d+))?(?: shown=(\d))?$", line)
        if match:
            depth, state, text, label, box, button, shown = match.groups()
            found.append({"depth": int(depth), "state": int(state, 16), "text": text, "label": point(label),
                          "box": point(box), "button": point(button), "shown": shown == "1"})
    return found


def item(path):
    """The item reached by these texts from the top, e.g. ("K: [Data]", "Docs")."""
    depth, found = 0, None
    for entry in items():
        if entry["depth"] == depth and depth < len(path) and entry["text"] == path[depth]:
            found = entry
            depth += 1
            if depth == len(path):
                return found
    return None


def summary(path):
    """The state of the item at path, its children's count and how many of
    them are ticked, read without the rest of the tree; None when no such
    item."""
    code, out = probe("item", *path)
    match = re.search(r"^state=0x([0-9a-f]+) children=(\d+) ticked=(\d+) has_button=(\d)$", out, re.M)
    if code != 0 or not match:
        return None
    return {"state": int(match.group(1), 16), "children": int(match.group(2)), "ticked": int(match.group(3)),
            "has_button": match.group(4) == "1"}


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], env=ENV, check=True, timeout=10)


def clipboard_lines():
    """The X clipboard's text as lines, as another program pasting would take
    it; None when there is none. Wine hands X the lines with bare LFs."""
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=ENV, capture_output=True, timeout=10)
    if result.returncode != 0:
        return None
    return result.stdout.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")


def windows_path(path):
    """The folder path the program gives the item at path (texts from the
    top): the drive's letter, then each name, ending in a backslash."""
    return path[0][0] + ":\\" + "".join(name + "\\" for name in path[1:])


def click(point, button=1):
    xdotool("mousemove", point[0], point[1])
    time.sleep(0.1)
    xdotool("click", button)


def wait_for(predicate, timeout=20.0, step=0.2):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def screenshot(name, rect):
    """Saves that part of the screen. Take the rectangle just before: a
    dialog can be found before it has been centred."""
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    left, top, right, bottom = rect
    path = ARTIFACTS / name
    subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}", str(path)],
                   env=ENV, check=True, timeout=20)
    return path


def settled_status(expected, timeout=30.0):
    """Waits until the status line reads expected (the walk has ended)."""
    return wait_for(lambda: status() == expected, timeout=timeout, step=0.3)


def format_size(total):
    """The status line's figure for a byte count, rounded as the program
    rounds: the count taken as a double, an exact half going up."""
    if total == 0:
        return ""
    shift, unit = (30, "GB") if total >= 1 << 30 else (20, "MB") if total >= 1 << 20 else (10, "KB")
    value = Fraction(float(total)) / (1 << shift)
    hundredths = int(value * 100 + Fraction(1, 2))
    return f"{hundredths // 100}.{hundredths % 100:02d} {unit}"
