#!/usr/bin/env python3
"""End-to-end tests with a drive that stops answering: W: on a FUSE mirror
(slowfs.py) whose chosen calls, made by quarvel's own threads, wait until the
test lets them go, as on a share that dropped or a disk that sleeps. While
the calls wait, the window must answer within 250 ms, measured from another
process (probe.exe stall), and closing must end the process at most a second
after an idle close would.

Run by CTest from make test, which links W: in the e2e prefix to the mount
point before the prefix's Wine server starts.
"""
import re
import shutil
import subprocess
import sys
import time
import unittest

import driver
from driver import (ENV, PROBE_EXE, click, close_quarvel, item, items, probe, settled_status, start_quarvel,
                    status, summary, wait_for, xdotool)
from slowdrive import SlowDrive

SLOW = driver.SLOW_FIXTURE
LONGEST_STALL_MS = 250
WIDE_FOLDERS = 3000
# Wine reads a drive's label once, when its server starts, before the
# mirror is mounted: the drive shows as its letter.
DRIVE = "W:"


def make_source(root):
    """W:\\ with Deep (ten folders of a 1000-byte file), Quick (a
    2048-byte file), Slow (two empty folders), Wide (3,000 empty
    folders), Links, whose link leads to Far\\target (a 4096-byte
    file), and Outer\\Keep with a (a 300-byte file) and b."""
    shutil.rmtree(root, ignore_errors=True)
    root.mkdir(parents=True)
    for index in range(10):
        folder = root / "Deep" / f"d{index}"
        folder.mkdir(parents=True)
        (folder / "f.bin").write_bytes(b"\0" * 1000)
    (root / "Quick").mkdir()
    (root / "Quick" / "q.bin").write_bytes(b"\0" * 2048)
    for name in ("one", "two"):
        (root / "Slow" / name).mkdir(parents=True)
    for index in range(WIDE_FOLDERS):
        (root / "Wide" / f"w{index:04d}").mkdir(parents=True)
    (root / "Far" / "target").mkdir(parents=True)
    (root / "Far" / "target" / "t.bin").write_bytes(b"\0" * 4096)
    (root / "Links" / "plain").mkdir(parents=True)
    (root / "Links" / "link").symlink_to("../Far/target")
    (root / "Outer" / "Keep" / "a").mkdir(parents=True)
    (root / "Outer" / "Keep" / "b").mkdir()
    (root / "Outer" / "Keep" / "a" / "f.bin").write_bytes(b"\0" * 300)


class StallMeter:
    """probe.exe stall in the background: sends the window a message every
    20 ms and keeps the longest wait for an answer."""

    def __init__(self, seconds):
        self.process = subprocess.Popen(["wine", str(PROBE_EXE), "stall", str(int(seconds * 1000))], env=ENV,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.started = time.monotonic()

    def result(self):
        out, _ = self.process.communicate(timeout=120)
        match = re.search(rb"first_answer_ms=(-?\d+) stall_max_ms=(-?\d+) answers=(\d+) gone_ms=(-?\d+)", out)
        if not match:
            raise AssertionError(f"the stall meter said {out!r}")
        first, longest, answers, gone = map(int, match.groups())
        return {"first": first, "longest": longest, "answers": answers, "gone": gone}


class SlowDriveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        make_source(SLOW / "src")

    def setUp(self):
        log = SLOW / "calls.log"
        log.unlink(missing_ok=True)
        self.drive = SlowDrive(SLOW / "src", SLOW / "mnt", SLOW / "control.json", log)
        self.drive.start()
        self.addCleanup(self.drive.stop)
        self.process = None

    def tearDown(self):
        # Released first, so that a held call never keeps the process.
        self.drive.release()
        if self.process and self.process.poll() is None:
            close_quarvel(self.process)

    def start(self, *arguments):
        self.process, shown = driver.wait_for_window(start_quarvel(*arguments))
        self.assertIsNotNone(shown, "the window quarvel did not appear")

    def assert_answered(self, meter, what):
        result = meter.result()
        print(f"{what}: first answer after {result['first']} ms, longest stall {result['longest']} ms, "
              f"{result['answers']} answers", file=sys.stderr)
        self.assertGreater(result["answers"], 10, f"{what}: the window hardly answered: {result}")
        self.assertLessEqual(result["longest"], LONGEST_STALL_MS, f"{what}: the window stalled: {result}")
        return result

    def expand(self, *path, timeout=20):
        entry = wait_for(lambda: item(path), timeout=20)
        self.assertIsNotNone(entry and entry["label"], f"item {path} is not shown")
        click(entry["label"])
        self.assertTrue(wait_for(lambda: (summary(path) or {}).get("children"), timeout=timeout), f"{path} never opened")

    # Under Wine one folder is read at a time in a process, so while W:'s
    # root holds a listing thread, the other drives' facts and listings may
    # wait too: only the window's answers and W:'s own arrival are checked.
    def test_the_window_shows_at_once_while_the_drive_root_waits_and_the_button_comes_later(self):
        self.drive.hold("/")
        meter = StallMeter(6)
        self.process, shown = driver.wait_for_window(start_quarvel())
        self.assertIsNotNone(shown, "the window quarvel did not appear")
        tops = lambda: [entry["text"] for entry in items() if entry["depth"] == 0]
        self.assertTrue(wait_for(lambda: DRIVE in tops(), timeout=20), f"the held drive is not shown: {tops()}")
        self.assertFalse(summary((DRIVE,))["has_button"], "the held drive has a button before it answered")
        result = self.assert_answered(meter, "start with the root held")
        self.assertLess(result["first"], 3000, f"the window waited for the held drive: {result}")
        self.drive.release()
        self.assertTrue(wait_for(lambda: summary((DRIVE,))["has_button"], timeout=20), "the button never came")
        self.expand(DRIVE)
        self.assertEqual(sorted(e["text"] for e in items() if e["depth"] == 1 and e["text"] in
                                ("Deep", "Quick", "Slow")), ["Deep", "Quick", "Slow"])

    def test_a_press_on_a_folder_whose_listing_waits(self):
        self.start()
        self.expand(DRIVE)
        self.drive.hold("/Slow", below=True)
        meter = StallMeter(4)
        click(item((DRIVE, "Slow"))["label"])
        time.sleep(3)
        self.assertEqual(summary((DRIVE, "Slow"))["children"], 0, "the held listing came: no proof")
        self.assert_answered(meter, "press on a held folder")
        self.drive.release()
        self.assertTrue(wait_for(lambda: (summary((DRIVE, "Slow")) or {}).get("children") == 2, timeout=20),
                        "the folder's children never came")

    def test_ticks_f5_and_close_during_a_held_walk(self):
        # The idle close first, as the baseline of the held one.
        self.start()
        idle_close = self.closing_time()

        self.start()
        self.expand(DRIVE)
        self.drive.hold("/Deep", ops=["opendir"], below=True)
        meter = StallMeter(8)
        click(item((DRIVE, "Deep"))["box"])
        self.assertTrue(wait_for(lambda: (status() or "").startswith("1 selected"), timeout=5), status())
        time.sleep(1)
        click(item((DRIVE, "Deep"))["box"])
        click(item((DRIVE, "Quick"))["box"])
        # Under Wine one folder is read at a time in a process, so Quick's
        # total waits for the held call: the tick itself must show.
        self.assertTrue(wait_for(lambda: (status() or "").startswith("1 selected"), timeout=5), status())
        time.sleep(0.3)
        xdotool("key", "F5")
        time.sleep(1)
        click(item((DRIVE, "Deep"))["box"])
        self.assertTrue(wait_for(lambda: (status() or "").startswith("2 selected"), timeout=5), status())
        time.sleep(1)
        self.assert_answered(meter, "ticks and F5 during a held walk")

        held_close = self.closing_time()
        print(f"close: {held_close:.2f} s to the process's end during the held walk, {idle_close:.2f} s idle",
              file=sys.stderr)
        self.assertLess(held_close, idle_close + 1.0,
                        f"the held walk kept the process: {held_close:.2f} s against an idle close's {idle_close:.2f} s")

    def test_a_watched_folder_on_a_drive_that_stops_answering_holds_neither_the_window_nor_the_close(self):
        self.start()
        idle_close = self.closing_time()

        self.start()
        self.expand(DRIVE)
        click(item((DRIVE, "Quick"))["box"])
        self.assertTrue(wait_for(lambda: (status() or "").startswith("1 selected") and "counting" not in status(),
                                 timeout=20), status())
        # The watch starts on its own thread; then every call below the
        # drive's root waits.
        time.sleep(1)
        self.drive.hold("/", below=True)
        meter = StallMeter(4)
        click(item((DRIVE, "Deep"))["box"])
        time.sleep(3)
        self.assert_answered(meter, "a watched folder on a drive that stopped answering")
        held_close = self.closing_time()
        print(f"close: {held_close:.2f} s with the watched drive held, {idle_close:.2f} s idle", file=sys.stderr)
        self.assertLess(held_close, idle_close + 1.0,
                        f"the held watch kept the process: {held_close:.2f} s against an idle close's {idle_close:.2f} s")

    def closing_time(self):
        """Seconds from a close request to the process's end."""
        requested = time.monotonic()
        probe("post", "quarvel", "0x0010", "0")  # WM_CLOSE
        try:
            self.assertEqual(self.process.wait(timeout=30), 0)
        except subprocess.TimeoutExpired:
            self.fail("the process did not end within 30 s of the close")
        return time.monotonic() - requested

    def test_f5_keeps_the_children_and_ticks_of_a_folder_that_cannot_be_listed(self):
        self.start()
        self.expand(DRIVE)
        # Its 3,000 probes go through the mirror's Python, each call logged:
        # on a loaded machine that takes longer than 20 s.
        self.expand(DRIVE, "Wide", timeout=90)
        click(item((DRIVE, "Wide"))["box"])
        wide = lambda: summary((DRIVE, "Wide"))
        self.assertTrue(wait_for(lambda: wide()["ticked"] == WIDE_FOLDERS, timeout=30), wide())
        # A listing that fails partway cannot be shown under Wine: it ends a
        # directory read that fails with "no more files", as if complete
        # (3,000 entries failing after the first request listed 1,115).
        for what, errno in (("it cannot be opened", 13), ("opening it fails with an I/O error", 5)):
            with self.subTest(what):
                self.drive.fail("/Wide", errno)
                xdotool("key", "F5")
                # F5's listings are waited for up to 100 ms, and come later
                # through their message: give them time.
                time.sleep(3)
                self.drive.release()
                self.assertEqual(wide()["children"], WIDE_FOLDERS, f"F5 took children for vanished when {what}")
                self.assertEqual(wide()["ticked"], WIDE_FOLDERS)
                self.assertTrue(settled_status("1 selected folder(s)   ", timeout=10), status())

    def test_f5_and_presses_keep_the_children_and_ticks_of_a_folder_whose_open_fails(self):
        # A folder that Wine's server opens but whose listing fails in the
        # program reads as "file not found" there, as an empty drive root
        # does: only a root may be taken as complete and empty.
        keep = (DRIVE, "Outer", "Keep")
        self.start()
        self.expand(DRIVE)
        self.expand(DRIVE, "Outer")
        self.expand(*keep)
        click(item(keep + ("a",))["box"])
        ticked = "1 selected folder(s)   0.29 KB"
        self.assertTrue(settled_status(ticked, timeout=20), status())
        for errno, program_only, what in ((5, False, "every open fails with an I/O error"),
                                          (13, False, "every open is refused"),
                                          (5, True, "the program's open fails with an I/O error"),
                                          (13, True, "the program's open is refused")):
            with self.subTest(what):
                self.drive.fail("/Outer/Keep", errno, program_only=program_only)
                xdotool("key", "F5")
                # F5's listings are waited for up to 100 ms, and come later
                # through their message: give them time.
                time.sleep(3)
                self.assertEqual(summary(keep)["children"], 2, f"F5 dropped the children when {what}")
                self.assertEqual(summary(keep)["ticked"], 1, f"F5 dropped the tick when {what}")
                click(item(keep)["label"])  # closed, and opened by the next press, which lists it
                time.sleep(1)
                click(item(keep)["label"])
                time.sleep(1)
                self.assertEqual(summary(keep)["children"], 2, f"a press dropped the children when {what}")
                self.assertEqual(summary(keep + ("a",))["state"] & 0xF000, 0x2000, what)
                self.drive.release()
                xdotool("key", "F5")
                self.assertTrue(settled_status(ticked, timeout=20), f"{what}: {status()}")

    def test_a_folder_link_is_never_opened_and_a_ticked_link_counts_nothing(self):
        self.start()
        self.expand(DRIVE)
        self.expand(DRIVE, "Links")
        link = wait_for(lambda: summary((DRIVE, "Links", "link")), timeout=20)
        self.assertIsNotNone(link, "the link got no item")
        self.assertFalse(link["has_button"], "the link got a button")
        click(item((DRIVE, "Links", "link"))["box"])
        self.assertTrue(settled_status("1 selected folder(s)   ", timeout=20), status())
        click(item((DRIVE, "Links", "link"))["label"])  # a press lists the link's folder, if anything would
        time.sleep(2)
        self.assertEqual(summary((DRIVE, "Links", "link"))["children"], 0)
        # The kernel resolves a link itself: a call below Far is the link
        # followed (the first level's probe lists Far, not what it holds).
        followed = [call for call in self.drive.calls()
                    if call[1].startswith("/Far/") and call[0] in ("opendir", "readdir", "open", "read")]
        self.assertEqual(followed, [], "the link was opened")
        self.expand(DRIVE, "Far")
        click(self.wait_item(DRIVE, "Far", "target")["box"])
        self.assertTrue(settled_status("2 selected folder(s)   4.00 KB", timeout=20), status())

    def wait_item(self, *path):
        entry = wait_for(lambda: item(path), timeout=20)
        self.assertIsNotNone(entry and entry["box"], f"no item {path}")
        return entry

    def test_a_folder_on_the_drive_named_on_the_command_line(self):
        self.drive.hold("/Deep", below=True)
        meter = StallMeter(5)
        self.start("W:\\Deep\\d3")
        time.sleep(3)
        self.assertIsNone(item((DRIVE, "Deep", "d3")), "the held folder was found: no proof")
        self.assert_answered(meter, "a held folder on the command line")
        self.drive.release()
        self.assertTrue(settled_status("1 selected folder(s)   0.98 KB", timeout=20), status())
        self.assertEqual(item((DRIVE, "Deep", "d3"))["state"] & 0xF000, 0x2000)


if __name__ == "__main__":
    unittest.main()
