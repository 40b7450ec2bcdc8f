"""What the end-to-end tests and the stress driver share: the real quarvel.exe
under Wine on a virtual display, real X input (xdotool) and reading the window
from outside the process (probe.exe).

Each test runs in the slot CTest hands it (RESOURCE_GROUPS e2e_slot:1;
slot 0 outside CTest): the slot's prefix build/wine/KIND-SLOT, KIND being
$QUARVEL_E2E_PREFIX (e2e unless told otherwise), its display, and its own
copies of the fixtures below build/slots/SLOT, all prepared by the scripts
that run these (prepare_slot in scripts/wine-env).
"""
import faulthandler
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
from fractions import Fraction
from pathlib import Path

BUILD = Path(os.environ["QUARVEL_BUILD"])


def slot_of_this_test():
    """The slot's id from CTest's allocation ("id:3,slots:1")."""
    allocation = os.environ.get("CTEST_RESOURCE_GROUP_0_E2E_SLOT", "id:0,slots:1")
    return re.search(r"(?:^|,)id:([^,]+)", allocation).group(1)


SLOT = slot_of_this_test()
SLOT_DIR = BUILD / "slots" / SLOT
KIND = os.environ.get("QUARVEL_E2E_PREFIX", "e2e")
# The benchmarks that drive the window name their own prefix and display.
BENCH_PREFIX = os.environ.get("QUARVEL_BENCH_PREFIX")
PREFIX = Path(BENCH_PREFIX) if BENCH_PREFIX else Path(os.environ["QUARVEL_WINE_ROOT"]) / f"{KIND}-{SLOT}"
ARTIFACTS = BUILD / "artifacts"
ENV = dict(os.environ, WINEPREFIX=str(PREFIX),
           DISPLAY=os.environ["DISPLAY"] if BENCH_PREFIX else (SLOT_DIR / "display").read_text().strip(),
           WINEDEBUG="-all")
# The slot's own copies of the drives the e2e prefix maps (K: and L:), and of
# the slow drive's mirror (W:).
E2E_FIXTURE = SLOT_DIR / "e2e"
SLOW_FIXTURE = SLOT_DIR / "slow"

EMPTY_STATUS = "0 selected folder(s)   "


# Where quarvel.exe and probe.exe are started from: the build tree, or the
# stress prefix's folder of copies (it maps no drive to the build tree).
BIN = SLOT_DIR / "stress" / "bin" if KIND == "stress" else None
QUARVEL_EXE = BIN / "quarvel.exe" if BIN else BUILD / "app" / "quarvel.exe"
PROBE_EXE = BIN / "probe.exe" if BIN else BUILD / "tests" / "probe.exe"

# What Wine prints when it could not start a program at all, before the
# program's entry: the bench's failure, not the program's (the list that
# scripts/wine-exec reads too).
WINE_START_FAILURE = re.compile("|".join(
    (Path(__file__).resolve().parents[2] / "scripts" / "wine-start-failures").read_text().splitlines()), re.M)


def wine_failed_to_start(stderr_text, stdout_text=""):
    """Whether a run ended in Wine's own start failure: Wine said so and the
    program printed nothing."""
    return not stdout_text and bool(WINE_START_FAILURE.search(stderr_text))


def pe_magic(exe):
    """The optional header's magic: 0x10B for a 32-bit image, 0x20B for 64."""
    image = Path(exe).read_bytes()
    header = int.from_bytes(image[0x3C:0x40], "little")
    return int.from_bytes(image[header + 24:header + 26], "little")


# The build tree's architecture, as scripts/build-env and the release zips name it.
ARCH, PLATFORM = ("i686", "win32") if pe_magic(BUILD / "app" / "quarvel.exe") == 0x10B else ("x86_64", "win64")


SETTINGS_KEY = r"HKCU\Software\quarvel"


def start_quarvel(*arguments, exe=QUARVEL_EXE, env=None, keep_settings=False):
    """Starts the exe; what it and Wine print on standard error goes to the
    file process.wine_errors, read by restarted_if_wine_failed. Unless asked
    to keep them, what an earlier start left (the window's size and place,
    the sort) is forgotten first, so each test opens the first view."""
    if not keep_settings:
        forget_settings(env)
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen(["wine", str(exe), *arguments], env=env or ENV, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    process.wine_errors, process.start = errors, (arguments, exe, env, keep_settings)
    return process


def forget_settings(env=None):
    subprocess.run(["wine", "reg", "delete", SETTINGS_KEY, "/f"], env=env or ENV, capture_output=True, timeout=60,
                   stdin=subprocess.DEVNULL)


def header():
    """The columns of the header over the tree: each one's screen rectangle
    and format bits."""
    code, out = probe("header")
    return [{"rect": tuple(map(int, match[1:5])), "format": int(match[5], 16)}
            for match in re.findall(r"^column=(\d+) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) format=0x([0-9a-f]+)$",
                                    out, re.M)]


SORT_ARROW_DOWN = 0x200


def click_header(column):
    left, top, right, bottom = header()[column]["rect"]
    click(((left + right) // 2, (top + bottom) // 2))


def restarted_if_wine_failed(process):
    """The process, or, when Wine could not start it (it has ended with Wine's
    own message) and it was not started again already, the same exe started
    once more, saying so. A failure of the program's own is never retried."""
    if process.poll() is None or getattr(process, "restart_of", None):
        return process
    process.wine_errors.seek(0)
    said = process.wine_errors.read().decode("utf-8", "replace")
    if not wine_failed_to_start(said):
        return process
    arguments, exe, env, keep_settings = process.start
    print(f"the bench: Wine did not start {exe.name} ({said.strip()!r}); starting it once more", file=sys.stderr,
          flush=True)
    again = start_quarvel(*arguments, exe=exe, env=env, keep_settings=True)
    again.restart_of = process
    return again


def wait_for_window(process, caption="quarvel", timeout=30.0, step=0.05):
    """Waits for the process's window: (the process, which may be the exe
    started once more, and the window or None)."""
    deadline = time.monotonic() + timeout
    while True:
        process = restarted_if_wine_failed(process)
        shown = window(caption)
        if shown or time.monotonic() >= deadline:
            return process, shown
        time.sleep(step)


def close_quarvel(process, timeout=20):
    """Asks the window to close (WM_CLOSE, as a window manager or taskkill
    does) and waits for the process: its exit code, or None when it had to
    be killed."""
    if process.poll() is not None:
        # Ended before it was asked to: what it and Wine said tells why.
        process.wine_errors.seek(0)
        said = process.wine_errors.read().decode("utf-8", "replace")
        print(f"quarvel ended by itself with {process.returncode}; it said: {said[-4000:]!r}", file=sys.stderr,
              flush=True)
        return process.returncode
    probe("post", "quarvel", "0x0010", "0")
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        return None


def wine(*args, timeout=30):
    return subprocess.run(["wine", *map(str, args)], env=ENV, capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL)


# A guard against a probe that hangs, not a wait: a read of thousands of
# items on a loaded machine takes seconds.
PROBE_TIMEOUT_SECONDS = 120


def probe(*args):
    for attempt in (1, 2):
        result = subprocess.run(["wine", str(PROBE_EXE), *map(str, args)], env=ENV,
                                capture_output=True, timeout=PROBE_TIMEOUT_SECONDS, stdin=subprocess.DEVNULL)
        out = result.stdout.decode("utf-8", "replace").replace("\r", "")
        said = result.stderr.decode("utf-8", "replace")
        if attempt == 1 and result.returncode != 0 and wine_failed_to_start(said, out):
            print(f"the bench: Wine did not start probe.exe ({said.strip()!r}); starting it once more",
                  file=sys.stderr, flush=True)
            continue
        return result.returncode, out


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
        # A row scrolled out of view lies at a negative y (or x).
        match = re.match(r"item depth=(\d+) state=0x([0-9a-f]+) text=(.*?)"
                         r"(?: label=(-?\d+,-?\d+))?(?: box=(-?\d+,-?\d+))?(?: button=(-?\d+,-?\d+))?"
                         r"(?: shown=(\d))?$", line)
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


def drive_item(letter):
    """The drive's item, whatever its label."""
    return next((e for e in items() if e["depth"] == 0 and e["text"].startswith(letter + ":")), None)


def shown_folder(letter, name):
    """A folder of the drive's first level, once shown with its box."""
    on_drive = False
    for entry in items():
        if entry["depth"] == 0:
            on_drive = entry["text"].startswith(letter + ":")
        elif on_drive and entry["depth"] == 1 and entry["text"] == name and entry["box"]:
            return entry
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


CLIPBOARD_PLACEHOLDER = "(nothing copied since)"


def clear_clipboard():
    """Puts a placeholder on the X clipboard, so that what a copy puts there
    next is read, not what an earlier one left. xclip takes the selection
    from the process it leaves behind, after the command has returned: a copy
    made before that would be overwritten, so this waits until the
    placeholder reads back."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=ENV,
                   input=CLIPBOARD_PLACEHOLDER.encode(), check=True, timeout=10)
    if not wait_for(lambda: clipboard_lines() == [CLIPBOARD_PLACEHOLDER], timeout=10):
        raise RuntimeError(f"the clipboard does not take a text: {clipboard_lines()!r}")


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


def pixels(rect):
    """That part of the screen as it shows now: its RGB bytes."""
    left, top, right, bottom = rect
    return subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                           "-depth", "8", "rgb:-"], env=ENV, check=True, timeout=20, capture_output=True).stdout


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


def watch_the_bound():
    """Shortly before CTest's bound for the test (QUARVEL_E2E_TIMEOUT) would
    end it without a word, the test ends failed on its own: the screen saved,
    and where each of its threads stood."""
    bound = float(os.environ.get("QUARVEL_E2E_TIMEOUT", "0"))
    if bound <= 30:
        return

    def overran():
        shot = ARTIFACTS / f"overran-{SLOT}-{os.getpid()}.png"
        try:
            screenshot(shot.name, (0, 0, 1024, 768))
        except (OSError, subprocess.SubprocessError) as error:
            shot = f"no screenshot ({error})"
        print(f"the test ran {bound - 15:.0f} s of its {bound:.0f} s: the screen in {shot}, its threads below",
              file=sys.stderr, flush=True)
        faulthandler.dump_traceback(file=sys.stderr, all_threads=True)
        os._exit(1)

    timer = threading.Timer(bound - 15, overran)
    timer.daemon = True
    timer.start()


watch_the_bound()


def wine_server_watches():
    """The inotify watches that this prefix's Wine servers hold, each
    counted once: a wd line of the fdinfo of each inotify descriptor."""
    held = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if not Path(f"/proc/{pid}/comm").read_text().startswith("wineserver"):
                continue
            environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
            if f"WINEPREFIX={PREFIX}".encode() not in environ:
                continue
            for fd in os.listdir(f"/proc/{pid}/fd"):
                if os.readlink(f"/proc/{pid}/fd/{fd}") == "anon_inode:inotify":
                    info = Path(f"/proc/{pid}/fdinfo/{fd}").read_text()
                    held += sum(line.startswith("inotify wd") for line in info.splitlines())
        except OSError:
            continue
    return held


def inotify_tells_a_change(folder, timeout=5.0):
    """Whether an inotify watch of this process's own, on folder, is told of
    a file made in it: what any other program of the user would ask."""
    import ctypes
    import select
    libc = ctypes.CDLL(None, use_errno=True)
    in_create = 0x100
    descriptor = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
    if descriptor < 0:
        return False
    try:
        if libc.inotify_add_watch(descriptor, str(folder).encode(), in_create) < 0:
            return False
        made = Path(folder) / "told.bin"
        made.write_bytes(b"t")
        try:
            ready, _, _ = select.select([descriptor], [], [], timeout)
            return bool(ready) and len(os.read(descriptor, 4096)) > 0
        finally:
            made.unlink(missing_ok=True)
    finally:
        os.close(descriptor)
