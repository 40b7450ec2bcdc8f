#!/usr/bin/env python3
"""End-to-end tests: the real quarvel.exe under Wine on a virtual display,
clicked with real X mouse events (xdotool) and read from outside the process
(probe.exe), as a user would see it.

Run by CTest from make test, which prepares the e2e Wine prefix with its
fixture drives K: [Data] and L: and a display of its own.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import driver

from driver import (BUILD, EMPTY_STATUS, PREFIX, click, close_quarvel, item, items, probe, screenshot,
                    settled_status, start_quarvel, status, summary, wait_for, window, wine, xdotool)


class QuarvelWindow(unittest.TestCase):
    ARGUMENTS = ()

    def setUp(self):
        self.process = start_quarvel(*self.ARGUMENTS)
        # The window is created after the last look that did not find it, and
        # its first status refresh comes 800 ms after that at the earliest: a
        # status read that ends before then must find the line empty.
        self.main, last_miss, deadline = None, None, time.monotonic() + 30
        while self.main is None and time.monotonic() < deadline:
            self.process = driver.restarted_if_wine_failed(self.process)
            look = time.monotonic()
            self.main = window("quarvel")
            if self.main is None:
                last_miss = look
                time.sleep(0.05)
        self.assertIsNotNone(self.main, "the window quarvel did not appear")
        self.first_status = status()
        self.first_status_in_time = last_miss is not None and time.monotonic() < last_miss + 0.8

    def tearDown(self):
        if self.process.poll() is None:
            close_quarvel(self.process)

    def ended(self, timeout=10):
        """The process's exit code once it ends, or a text saying it did not."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return f"still running {timeout} s later, its window {'still' if window('quarvel') else 'not'} shown"

    def box(self, *path):
        entry = wait_for(lambda: item(path), timeout=10)
        self.assertIsNotNone(entry, f"no item {path}")
        self.assertIsNotNone(entry["box"], f"no check box found for {path}")
        return entry

    def expand(self, *path):
        """Clicks the label of a shown item: it is listed again and expands."""
        entry = wait_for(lambda: item(path), timeout=10)
        self.assertIsNotNone(entry and entry["label"], f"item {path} is not shown")
        click(entry["label"])
        child_shown = lambda: next((e for e in items() if e["depth"] == len(path) and e["label"]), None)
        self.assertIsNotNone(wait_for(child_shown, timeout=10), f"{path} did not expand")

    def children(self, *path):
        """The items right below the item at path, each with its path."""
        found, stack = [], []
        for entry in items():
            del stack[entry["depth"]:]
            stack.append(entry["text"])
            if tuple(stack[:-1]) == path:
                found.append(dict(entry, path=tuple(stack)))
        return found

    def await_menu(self):
        """Waits until a context menu is open, so that keys go to it."""
        self.assertTrue(wait_for(lambda: "menu=1" in probe("menu")[1], timeout=10), "the menu did not open")

    def button(self, text):
        code, out = probe("controls")
        match = re.search(r"class=Button .*rect=(\d+),(\d+),(\d+),(\d+) text=" + re.escape(text) + "$", out, re.M)
        left, top, right, bottom = map(int, match.groups())
        return ((left + right) // 2, (top + bottom) // 2)


class StartAndShell(QuarvelWindow):
    def test_controls_drives_and_first_status(self):
        code, out = probe("controls")
        controls = re.findall(r"control id=(-?\d+) class=(\S+) style=0x([0-9a-f]+) rect=\S+ text=(.*)$", out, re.M)
        self.assertEqual([(int(i), c, t) for i, c, _, t in controls][:3],
                         [(2, "Button", "Cancel"), (1, "Button", "OK"), (1000, "SysTreeView32", "")])
        self.assertEqual([(int(i), c) for i, c, _, _ in controls][3:], [(1002, "SysHeader32"), (1001, "Static")])
        self.assertIn(controls[4][3], ("", EMPTY_STATUS))
        if self.first_status_in_time:
            self.assertEqual(self.first_status, "", "the status line must be empty until the first refresh")
        self.assertTrue(settled_status(EMPTY_STATUS, timeout=5), status())

        tops = [entry["text"] for entry in items() if entry["depth"] == 0]
        self.assertEqual(tops, ["C:", "K: [Data]", "L:", "W:", "Y:"])
        k_children = []
        started = False
        for entry in items():
            if entry["depth"] == 0:
                started = entry["text"] == "K: [Data]"
            elif started and entry["depth"] == 1:
                k_children.append(entry["text"])
        self.assertEqual(sorted(k_children), ["Big", "Docs", "Media"])
        screenshot("main-window.png", window("quarvel")["rect"])

    def test_system_menu_about_opens_the_about_box_over_the_disabled_main_window(self):
        # 0x0013: the four low bits are the system's own and do not matter.
        probe("post", "quarvel", "0x0112", "0x0013")  # WM_SYSCOMMAND
        about = wait_for(lambda: window("About quarvel"), timeout=10)
        self.assertIsNotNone(about, "the About box did not open")
        self.assertEqual(about["owner"], "quarvel")
        self.assertFalse(window("quarvel")["enabled"])
        time.sleep(0.5)
        screenshot("about-box.png", about["rect"])
        probe("post", "About quarvel", "0x0111", "1")  # WM_COMMAND IDOK
        self.assertTrue(wait_for(lambda: window("About quarvel") is None, timeout=10))
        self.assertTrue(window("quarvel")["enabled"])

    def test_closing_during_a_long_walk_ends_at_once_and_the_process_when_the_worker_stops(self):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Big")["box"])
        self.assertTrue(wait_for(lambda: (status() or "").startswith("1 selected folder(s)"), timeout=10))
        self.assertFalse(status().startswith("1 selected folder(s)   117.19 KB"), "the walk ended before the close")
        click(self.button("Cancel"))
        closed = time.monotonic()
        self.assertTrue(wait_for(lambda: window("quarvel") is None, timeout=5, step=0.05))
        self.process.wait(timeout=20)
        self.assertLess(time.monotonic() - closed, 10)


class Selection(QuarvelWindow):
    def test_ticking_and_unticking_folders_shows_count_and_total(self):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["box"])
        self.assertTrue(settled_status("1 selected folder(s)   1.50 KB"), status())
        click(self.box("K: [Data]", "Media")["box"])
        self.assertTrue(settled_status("2 selected folder(s)   1.50 MB"), status())
        drive = item(("K: [Data]",))
        self.assertEqual(drive["state"] & 0xF000, 0x1000, "Big is unticked, so the drive is not")
        self.assertTrue(drive["state"] & 0x10, "the drive is bold: something below it is ticked")
        screenshot("two-ticked.png", window("quarvel")["rect"])
        click(self.box("K: [Data]", "Docs")["box"])
        self.assertTrue(settled_status("1 selected folder(s)   1.50 MB"), status())
        self.assertEqual(self.box("K: [Data]", "Docs")["state"] & 0xF000, 0x1000)

    def test_ticking_a_whole_drive_counts_one_folder(self):
        click(self.box("K: [Data]")["box"])
        self.assertTrue(settled_status("1 selected folder(s)   1.62 MB"), status())
        for path in (("K: [Data]", "Docs"), ("K: [Data]", "Media"), ("K: [Data]", "Big")):
            self.assertEqual(item(path)["state"] & 0xF000, 0x2000, path)

    def test_subtree_tick_and_untick_from_the_context_menu(self):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["label"], button=3)
        self.await_menu()
        xdotool("key", "Down", "Down", "Return")  # past the separator to the select entry
        self.assertTrue(settled_status("1 selected folder(s)   1.50 KB"), status())
        docs = self.box("K: [Data]", "Docs")
        self.assertEqual(docs["state"] & 0xF000, 0x2000)
        click(docs["label"], button=3)
        self.await_menu()
        xdotool("key", "Down", "Down", "Return")
        self.assertTrue(settled_status(EMPTY_STATUS), status())

    def display_docs_once(self, name):
        """Display Folder on K:\\Docs: one file browser window for it, and no
        message box over quarvel."""
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["label"], button=3)
        self.await_menu()
        xdotool("key", "Down", "Return")  # the first entry, "Display Folder Docs   "
        shell = wait_for(lambda: window("Docs"), timeout=20)
        self.assertIsNotNone(shell, "no file browser window for Docs")
        time.sleep(2)  # a second browser, or a box, would be there by now
        screenshot(name, shell["rect"])
        count = lambda: int(re.search(r"count=(\d+)", probe("count", "Docs")[1]).group(1))
        shown = count()
        told = probe("message")
        while window("Docs"):
            probe("post", "Docs", "0x0010", "0")  # WM_CLOSE, so no later click lands on it
            time.sleep(0.5)
        if told[0] != 4:
            xdotool("key", "Return")
        self.assertEqual(told[0], 4, f"a message box stood over the opened folder: {told[1]!r}")
        self.assertEqual(shown, 1, "the folder was opened more than once")
        self.assertEqual(status(), EMPTY_STATUS, "opening the folder changed the selection")

    def test_display_folder_opens_the_folder_in_the_shell(self):
        self.display_docs_once("display-folder.png")

    def test_display_folder_without_a_folder_open_command_starts_the_file_browser(self):
        # As in a bare Wine prefix: the Folder class has no open command.
        key = "HKCR\\Folder\\shell\\open\\command"
        command = "C:\\windows\\explorer.exe /root,\"%1\""
        self.assertEqual(wine("reg", "delete", key, "/f").returncode, 0)
        self.addCleanup(wine, "reg", "add", key, "/ve", "/d", command, "/f")
        self.display_docs_once("display-folder-no-command.png")

    def test_label_press_expands_and_lists_subfolders(self):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["label"])
        old = wait_for(lambda: item(("K: [Data]", "Docs", "Old")), timeout=10)
        self.assertIsNotNone(old, "Docs was not populated by the press")
        self.assertIsNotNone(old["label"], "Docs did not expand")


class LongNames(QuarvelWindow):
    """A chain of folders with 200-character names on drive L:, made for this
    test alone: every level below the first is past the Windows limit for a
    folder that can be entered."""
    CHAIN = driver.E2E_FIXTURE / "l" / "Chain"
    NAMES = ["x" * 200, "y" * 200, "z" * 200]

    def setUp(self):
        shutil.rmtree(self.CHAIN, ignore_errors=True)
        self.CHAIN.joinpath(*self.NAMES).mkdir(parents=True)
        self.addCleanup(shutil.rmtree, self.CHAIN, True)
        super().setUp()

    def test_presses_in_a_chain_of_long_names_then_close_end_the_process_cleanly(self):
        self.expand("L:")
        click(self.box("L:", "Chain")["label"])
        first = wait_for(lambda: item(("L:", "Chain", self.NAMES[0])), timeout=10)
        self.assertIsNotNone(first and first["label"], "the first long folder was not listed")
        click(first["label"])
        # The probe's reads are answered between the window's messages, so
        # once the press has made the folder the caret, its listing is done.
        caret = wait_for(lambda: (item(("L:", "Chain", self.NAMES[0])) or {}).get("state", 0) & 0x2, timeout=10)
        self.assertTrue(caret, "the press on the first long folder was not handled")
        past_limit = item(("L:", "Chain", self.NAMES[0], self.NAMES[1]))
        probe("post", "quarvel", "0x0010", "0")  # WM_CLOSE
        # A fault leaves the process hanging in the debugger; a clean exit
        # takes well under a second, but a loaded machine can stretch it.
        try:
            code = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            shot = screenshot("long-names-not-ended.png", (0, 0, 1024, 768))
            code = (f"still running 60 s after the close, its window {'still' if window('quarvel') else 'not'} "
                    f"shown, {'a' if window('Program Error') else 'no'} crash dialog; the screen: {shot}")
        self.assertEqual(code, 0, "the process did not end cleanly")
        self.assertIsNone(past_limit, "a folder past the limit must get no item")


class ReplacedFolder(QuarvelWindow):
    """L:\\Downloads\\setup.exe is a folder when the tree lists it, and a
    program (marker.exe, which leaves setup.exe.ran when run) by the time
    Display Folder is chosen, as someone who can write to a share or to
    Downloads could arrange."""
    DOWNLOADS = driver.E2E_FIXTURE / "l" / "Downloads"

    def setUp(self):
        shutil.rmtree(self.DOWNLOADS, ignore_errors=True)
        (self.DOWNLOADS / "setup.exe").mkdir(parents=True)
        self.addCleanup(shutil.rmtree, self.DOWNLOADS, True)
        super().setUp()

    def test_display_folder_never_runs_a_program_put_where_the_folder_was(self):
        self.expand("L:")
        self.expand("L:", "Downloads")
        entry = self.box("L:", "Downloads", "setup.exe")
        planted = self.DOWNLOADS / "setup.exe"
        planted.rmdir()
        shutil.copy(BUILD / "tests" / "marker.exe", planted)
        click(entry["label"], button=3)
        self.await_menu()
        xdotool("key", "Down", "Return")  # "Display Folder setup.exe   "
        told = wait_for(lambda: probe("message")[1] or None, timeout=20)
        self.assertEqual(told, "message=This is not a folder now, so it is not shown:|L:\\Downloads\\setup.exe\\\n")
        time.sleep(2)  # a program started by the shell would have left its trace by now
        self.assertFalse(planted.with_name("setup.exe.ran").exists(), "the program put in the folder's place ran")
        xdotool("key", "Return")
        self.assertTrue(wait_for(lambda: probe("message")[0] == 4, timeout=10), "the message box stayed")
        self.assertEqual(status(), EMPTY_STATUS)


class Keyboard(QuarvelWindow):
    """Keys and double-clicks: the box shown and the total always agree."""

    def caret_on_docs(self):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["label"])  # the caret, opened and listed
        self.assertIsNotNone(wait_for(lambda: item(("K: [Data]", "Docs", "Old")), timeout=10))
        is_caret = lambda: item(("K: [Data]", "Docs"))["state"] & 0x2
        self.assertTrue(wait_for(is_caret, timeout=10), "Docs is not the caret")

    def test_space_ticks_the_caret_folder_and_the_status_counts_it(self):
        self.caret_on_docs()
        xdotool("key", "space")
        self.assertTrue(settled_status("1 selected folder(s)   1.50 KB"), status())
        self.assertEqual(item(("K: [Data]", "Docs"))["state"] & 0xF000, 0x2000)
        self.assertTrue(item(("K: [Data]",))["state"] & 0x10, "the drive is bold")
        xdotool("key", "space")
        self.assertTrue(settled_status(EMPTY_STATUS), status())
        self.assertEqual(item(("K: [Data]", "Docs"))["state"] & 0xF000, 0x1000)

    def test_double_click_on_a_box_leaves_box_and_total_in_agreement(self):
        self.expand("K: [Data]")
        box = self.box("K: [Data]", "Media")["box"]
        xdotool("mousemove", box[0], box[1])
        time.sleep(0.1)
        xdotool("click", "--repeat", "2", "--delay", "60", "1")
        time.sleep(1.0)
        shown = wait_for(lambda: status() in (EMPTY_STATUS, "1 selected folder(s)   1.50 MB") and status(), timeout=10)
        ticked = item(("K: [Data]", "Media"))["state"] & 0xF000 == 0x2000
        self.assertEqual(shown, "1 selected folder(s)   1.50 MB" if ticked else EMPTY_STATUS)
        self.assertFalse(ticked, "two clicks leave the box as it was")
        self.assertFalse(item(("K: [Data]", "Media"))["state"] & 0x10, "an unticked folder is not bold")

    def test_right_arrow_on_a_folder_two_levels_down_shows_its_subfolders(self):
        self.caret_on_docs()
        xdotool("key", "Down")  # to Old, below Docs
        time.sleep(0.3)
        xdotool("key", "Right")
        archive = wait_for(lambda: item(("K: [Data]", "Docs", "Old", "Archive")), timeout=10)
        self.assertIsNotNone(archive, "Old was not listed when it opened")
        self.assertIsNotNone(archive["label"], "Old did not open")

    def test_right_and_plus_open_a_folder_that_gained_a_subfolder_since_it_was_listed(self):
        self.expand("K: [Data]")
        fixture = driver.E2E_FIXTURE / "k"
        for key, path in (("Right", ("K: [Data]", "Media", "Clips")), ("KP_Add", ("K: [Data]", "Docs", "Old", "Archive"))):
            with self.subTest(key=key):
                for depth in range(2, len(path)):
                    self.expand(*path[:depth])
                click(self.box(*path)["label"])  # the caret, listed while it holds no subfolder
                self.assertTrue(wait_for(lambda: item(path)["state"] & 0x2, timeout=10), "the press was not handled")
                self.assertEqual(self.children(*path), [], f"{path[-1]} has subfolders already")
                new = fixture.joinpath(*path[1:], "New")
                new.mkdir()
                self.addCleanup(shutil.rmtree, new, True)
                xdotool("key", key)
                shown = wait_for(lambda: (item(path + ("New",)) or {}).get("label"), timeout=10)
                self.assertIsNotNone(shown, f"{key} did not show the new subfolder")

    def test_alt_f4_closes_the_window_while_the_tree_has_the_focus(self):
        self.caret_on_docs()
        xdotool("key", "alt+F4")
        self.assertEqual(self.ended(), 0)

    def test_a_close_request_while_the_context_menu_is_open_ends_the_menu_and_the_process(self):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["label"], button=3)
        self.assertTrue(wait_for(lambda: "menu=1" in probe("menu")[1], timeout=10), "the menu did not open")
        probe("post", "quarvel", "0x0111", "2")  # WM_COMMAND IDCANCEL, as from outside
        self.assertEqual(self.ended(), 0)

    def test_shift_f10_opens_the_menu_of_the_caret_folder(self):
        self.caret_on_docs()
        xdotool("key", "shift+F10")
        self.await_menu()
        xdotool("key", "Down", "Down", "Return")  # past the separator to the select entry
        self.assertTrue(settled_status("1 selected folder(s)   1.50 KB"), status())
        self.assertEqual(item(("K: [Data]", "Docs"))["state"] & 0xF000, 0x2000)


class Wow64(QuarvelWindow):
    """The 32-bit exe in Wine's 64-bit prefix, where WOW64 sends a 32-bit
    program's file calls under C:\\windows\\system32 to syswow64 unless it
    turns that off."""
    WINDOWS = PREFIX / "drive_c" / "windows"

    def subfolders(self, folder):
        return sorted(entry.name for entry in folder.iterdir() if entry.is_dir() and not entry.is_symlink())

    def test_system32_is_listed_and_counted_as_it_is(self):
        system32, syswow64 = self.WINDOWS / "system32", self.WINDOWS / "syswow64"
        self.assertNotEqual(self.subfolders(system32), self.subfolders(syswow64), "the prefix is not a 64-bit one")
        drive = next(entry["text"] for entry in items() if entry["depth"] == 0 and entry["text"].startswith("C:"))
        self.expand(drive)
        self.expand(drive, "windows")
        self.expand(drive, "windows", "system32")
        shown = sorted(entry["path"][-1] for entry in self.children(drive, "windows", "system32"))
        self.assertEqual(shown, self.subfolders(system32))
        click(self.box(drive, "windows", "system32")["box"])
        total = sum(f.stat().st_size for f in system32.rglob("*") if f.is_file() and not f.is_symlink())
        expected = f"1 selected folder(s)   {driver.format_size(total)}"
        self.assertTrue(settled_status(expected, timeout=60), f"{status()!r}, expected {expected!r}")
        screenshot("wow64-system32.png", window("quarvel")["rect"])


class BeyondTheTicks(QuarvelWindow):
    """What users of a size tool expect: a figure that says it is not final,
    F5 to see the disk as it is now."""

    def test_a_long_walk_says_counting_until_its_final_line(self):
        final = "1 selected folder(s)   117.19 KB"
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Big")["box"])
        # Every line read from the tick to the end: the line before it (held
        # back a moment), a figure with the counting word, or the final one.
        lines = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and (not lines or lines[-1] != final):
            lines.append(status())
            if len(lines) == 3:
                screenshot("counting.png", window("quarvel")["rect"])
        self.assertEqual(lines[-1], final, lines[-5:])
        screenshot("counted.png", window("quarvel")["rect"])
        counting = [line for line in lines if line.endswith("   counting\u2026")]
        self.assertTrue(counting, f"no counting while Big was walked: {sorted(set(lines))}")
        self.assertTrue(all(line.startswith("1 selected folder(s)   ") for line in counting), counting)
        for line in lines:
            if line not in (EMPTY_STATUS, final):
                self.assertTrue(line.endswith("   counting\u2026"),
                                f"a figure without the counting word before the final one: {line!r}")
        self.assertNotIn(EMPTY_STATUS, lines[lines.index(counting[0]):], "the line went back before the end")

    def test_f5_counts_a_file_added_to_a_ticked_folder(self):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["box"])
        self.assertTrue(settled_status("1 selected folder(s)   1.50 KB"), status())
        added = driver.E2E_FIXTURE / "k" / "Docs" / "added.bin"
        with open(added, "wb") as file:
            file.truncate(1 << 20)
        self.addCleanup(added.unlink)
        # The watch brings it first; F5 counts everything again, to the same.
        self.assertTrue(settled_status("1 selected folder(s)   1.00 MB"), status())
        xdotool("key", "F5")
        self.assertTrue(settled_status("1 selected folder(s)   1.00 MB"), status())
        screenshot("refreshed.png", window("quarvel")["rect"])


def reckon(folder):
    """Bytes of every file below a folder of the fixture, as Linux counts them."""
    return sum(os.path.getsize(os.path.join(root, name)) for root, _dirs, files in os.walk(folder) for name in files)


class Figures(QuarvelWindow):
    """Where the space is: the selection copied with Ctrl+C, each folder's
    size after its name."""

    def test_ctrl_c_copies_each_ticked_folder_and_the_status_line(self):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["box"])
        click(self.box("K: [Data]", "Media")["box"])
        final = "2 selected folder(s)   1.50 MB"
        self.assertTrue(settled_status(final), status())
        xdotool("key", "ctrl+c")
        fixture = driver.E2E_FIXTURE / "k"
        expected = [f"{driver.windows_path(('K: [Data]', name))}\t{reckon(fixture / name)}\t"
                    f"{driver.format_size(reckon(fixture / name))}" for name in ("Docs", "Media")] + [final]
        wait_for(lambda: driver.clipboard_lines() == expected, timeout=10)
        self.assertEqual(driver.clipboard_lines(), expected)


    def toggle_sort(self):
        """Sort by Size, from the caret folder's menu by its keys: past the
        first entry, Deselect and Copy Sizes."""
        xdotool("key", "shift+F10")
        self.await_menu()
        xdotool("key", "Down", "Down", "Down", "Down", "Return")

    def click_size_header(self):
        """Sort by Size, by a click on the header's "Size"."""
        driver.click_header(1)

    def test_sort_by_size_puts_measured_folders_biggest_first_and_off_gives_back_the_listing_order(self):
        self.expand("K: [Data]")
        drive = ("K: [Data]",)
        listed = [entry["text"] for entry in self.children(*drive)]
        self.assertEqual(sorted(listed), ["Big", "Docs", "Media"])
        fixture = driver.E2E_FIXTURE / "k"
        sizes = {name: reckon(fixture / name) for name in listed}
        # Two of the three measured, chosen so that the sort moves a row.
        for ticked in (("Docs", "Media"), ("Docs", "Big"), ("Media", "Big")):
            untouched = next(name for name in listed if name not in ticked)
            expected = sorted(ticked, key=lambda name: -sizes[name]) + [untouched]
            if expected != listed:
                break
        for name in ticked:
            click(self.box(*drive, name)["box"])
        final = f"2 selected folder(s)   {driver.format_size(sum(sizes[name] for name in ticked))}"
        self.assertTrue(settled_status(final, timeout=60), status())
        caret = ticked[-1]
        xdotool("key", "ctrl+c")
        copied = wait_for(lambda: driver.clipboard_lines() and driver.clipboard_lines()[-1:] == [final]
                          and driver.clipboard_lines(), timeout=10)
        marks = {entry["text"]: entry["state"] & 0xF000 for entry in self.children(*drive)}

        def shown():
            return [entry["text"] for entry in self.children(*drive)]

        turns = [(how, toggle, turned, order) for how, toggle in (("menu", self.toggle_sort),
                                                                  ("header", self.click_size_header))
                 for turned, order in (("on", expected), ("off", listed))]
        for how, toggle, turned, order in turns:
            with self.subTest(how=how, sort=turned):
                toggle()
                self.assertEqual(wait_for(lambda: shown() == order and shown(), timeout=10), order)
                arrow = wait_for(lambda: bool(driver.header()[1]["format"] & driver.SORT_ARROW_DOWN) == (turned == "on"),
                                 timeout=10)
                self.assertTrue(arrow, f"the header's sort arrow does not show the sort {turned}")
                now = {entry["text"]: entry for entry in self.children(*drive)}
                self.assertTrue(now[caret]["state"] & 0x2, f"the caret left {caret}")
                self.assertEqual({name: entry["state"] & 0xF000 for name, entry in now.items()}, marks)
                self.assertEqual(status(), final)
                driver.clear_clipboard()
                xdotool("key", "ctrl+c")
                self.assertEqual(wait_for(lambda: driver.clipboard_lines() == copied, timeout=10) and copied,
                                 driver.clipboard_lines())


class KeptWindow(QuarvelWindow):
    """The window opens as the user left it: closed grown and with the sort
    on (a click on the header's "Size"), it opens again at that size, with
    the sort on."""

    def tearDown(self):
        super().tearDown()
        driver.forget_settings()

    def test_the_window_opens_again_at_its_size_with_the_sort_on(self):
        left, top, right, bottom = self.main["rect"]
        grown = (right - left + 260, bottom - top + 140)
        probe("resize", *grown)
        shown = wait_for(lambda: (w := window("quarvel")) and w["rect"][2] - w["rect"][0] == grown[0] and w, timeout=10)
        self.assertTrue(shown, f"the window was not grown: {window('quarvel')}")
        driver.click_header(1)
        self.assertTrue(wait_for(lambda: driver.header()[1]["format"] & driver.SORT_ARROW_DOWN, timeout=10),
                        "the header shows no sort")
        self.assertEqual(close_quarvel(self.process), 0)
        self.process, again = driver.wait_for_window(start_quarvel(keep_settings=True))
        self.assertIsNotNone(again, "the window did not appear again")
        left, top, right, bottom = again["rect"]
        self.assertEqual((right - left, bottom - top), grown)
        self.assertTrue(driver.header()[1]["format"] & driver.SORT_ARROW_DOWN, "the sort was not kept")
        # The header spans the tree, which spans the window less its margins.
        columns = driver.header()
        self.assertEqual([column["rect"][1] for column in columns], [columns[0]["rect"][1]] * 3)
        screenshot("kept-window.png", again["rect"])


def ticked_texts():
    """The texts of the ticked items, in tree order."""
    return [entry["text"] for entry in items() if entry["state"] & 0xF000 == 0x2000]


class FollowsTheDisk(QuarvelWindow):
    """Changes made on the disk below a ticked folder, with no key pressed:
    the line and the tree follow them. How long each took goes to
    follow.txt among the artifacts."""

    def record(self, what, seconds):
        driver.ARTIFACTS.mkdir(parents=True, exist_ok=True)
        with open(driver.ARTIFACTS / "follow.txt", "a") as record:
            print(f"{what}: {seconds:.2f} s", file=record)

    def shows(self, expected, what, within=None):
        """Waits for the line to read expected, and records how long it took;
        within, when given, is the most it may take (seconds)."""
        start = time.monotonic()
        # A bound is read finer than the line's settling.
        shown = wait_for(lambda: status() == expected, timeout=30, step=0.1 if within else 0.3)
        self.assertTrue(shown, f"{what}: {status()!r}, not {expected!r}")
        took = time.monotonic() - start
        self.record(what, took)
        if within is not None:
            self.assertLess(took, within, f"{what}: the line read {expected!r} after {took:.2f} s")

    def tick(self, name):
        self.expand("K: [Data]")
        click(self.box("K: [Data]", name)["box"])
        fixture = driver.E2E_FIXTURE / "k" / name
        before = reckon(fixture)
        self.assertTrue(settled_status(f"1 selected folder(s)   {driver.format_size(before)}"), status())
        return fixture, before

    def test_a_file_written_into_a_ticked_folder_and_deleted_shows_in_the_line(self):
        fixture, before = self.tick("Docs")
        written = fixture / "Old" / "two.bin"
        self.addCleanup(lambda: written.unlink(missing_ok=True))
        written.write_bytes(b"w" * (2 << 20))
        self.shows(f"1 selected folder(s)   {driver.format_size(before + (2 << 20))}", "2 MiB written")
        written.unlink()
        self.shows(f"1 selected folder(s)   {driver.format_size(before)}", "2 MiB deleted")

    def test_a_file_written_into_a_ticked_folder_changes_its_drives_free_space(self):
        """1 GiB taken on the disk (allocated at once, so that other tests'
        writes and deletes meanwhile can't hide it): the drive's free space
        after its name, which shows three figures, changes on the screen
        with no key pressed."""
        fixture, before = self.tick("Docs")
        label_x, label_y = item(("K: [Data]",))["label"]
        right = window("quarvel")["rect"][2]
        # The drive's row from the middle of its name to the window's edge.
        strip = (label_x, label_y - 5, right - 30, label_y + 5)
        time.sleep(1)
        shown = driver.pixels(strip)
        written = fixture / "space.bin"
        self.addCleanup(lambda: written.unlink(missing_ok=True))
        with open(written, "wb") as out:
            os.posix_fallocate(out.fileno(), 0, 1 << 30)
        start = time.monotonic()
        # Two seconds, and the time a capture of the screen takes.
        changed = wait_for(lambda: driver.pixels(strip) != shown, timeout=2.5, step=0.1)
        self.assertTrue(changed, "the drive's free space did not change on the screen within 2 s")
        self.record("the drive's free space after 1 GiB taken", time.monotonic() - start)
        self.shows(f"1 selected folder(s)   {driver.format_size(before + (1 << 30))}", "1 GiB taken")

    def test_a_ticked_folder_renamed_keeps_its_tick_and_its_going_leaves_the_selection(self):
        """K:\\Ren ticked, renamed on the disk five times: each time its item
        takes the new name with its tick, and a file written into it then
        shows in the line; deleted at last, it leaves the selection."""
        root = driver.E2E_FIXTURE / "k"
        folder = root / "Ren"
        folder.mkdir()
        self.addCleanup(lambda: [shutil.rmtree(root / f"Ren{step}", ignore_errors=True) for step in range(6)])
        self.addCleanup(lambda: shutil.rmtree(folder, ignore_errors=True))
        (folder / "f.bin").write_bytes(b"r" * 1000)
        fixture, total = self.tick("Ren")
        for step in range(1, 6):
            with self.subTest(rename=step):
                renamed = root / f"Ren{step}"
                fixture.rename(renamed)
                fixture = renamed
                start = time.monotonic()
                shown = wait_for(lambda: (item(("K: [Data]", renamed.name)) or {}).get("state", 0) & 0xF000 == 0x2000,
                                 timeout=10)
                self.assertTrue(shown, f"{renamed.name} is not shown ticked: {item(('K: [Data]', renamed.name))}")
                self.record(f"a ticked folder renamed, its tick on the new name ({step})", time.monotonic() - start)
                (fixture / f"w{step}.bin").write_bytes(b"w" * (1 << 20))
                total += 1 << 20
                self.shows(f"1 selected folder(s)   {driver.format_size(total)}",
                           f"1 MiB written into the renamed folder ({step})", within=2.5)
        shutil.rmtree(fixture)
        self.shows("0 selected folder(s)   ", "the ticked folder deleted")

    def test_a_folder_renamed_or_moved_below_ticked_ones_stays_followed(self):
        """K:\\Ren and K:\\Ren2 ticked: a folder two levels below Ren renamed
        five times, then moved into Ren2, each time with a file written two
        levels into it after: the line counts each file."""
        root = driver.E2E_FIXTURE / "k"
        names = ("Ren", "Ren2")
        for name in names:
            self.addCleanup(lambda name=name: shutil.rmtree(root / name, ignore_errors=True))
            (root / name).mkdir()
            (root / name / "f.bin").write_bytes(b"r" * 1000)
        inner = root / "Ren" / "in"
        (inner / "deep").mkdir(parents=True)
        (inner / "deep" / "g.bin").write_bytes(b"g" * 3000)
        self.expand("K: [Data]")
        for name in names:
            click(self.box("K: [Data]", name)["box"])
        total = 5000
        self.shows(f"2 selected folder(s)   {driver.format_size(total)}", "both ticked")
        steps = [root / "Ren" / f"in{step}" for step in range(1, 6)] + [root / "Ren2" / "moved"]
        for step, renamed in enumerate(steps, 1):
            with self.subTest(step=step, to=str(renamed.relative_to(root))):
                inner.rename(renamed)
                inner = renamed
                # The rename's own run ends first: what follows is a change
                # in a folder the program knows by its new name only.
                self.shows(f"2 selected folder(s)   {driver.format_size(total)}", f"renamed ({step})")
                time.sleep(1.5)
                (inner / "deep" / f"w{step}.bin").write_bytes(b"w" * (1 << 20))
                total += 1 << 20
                self.shows(f"2 selected folder(s)   {driver.format_size(total)}",
                           f"1 MiB written two levels into a renamed folder below a ticked one ({step})", within=2.5)

    def test_a_folder_counted_before_its_parent_was_ticked_stays_followed(self):
        """K:\\Kept\\sub ticked, then K:\\Kept: sub's figure comes from what
        was counted, and a file written two levels into it after shows in
        the line all the same."""
        root = driver.E2E_FIXTURE / "k" / "Kept"
        self.addCleanup(lambda: shutil.rmtree(root, ignore_errors=True))
        (root / "sub" / "deep").mkdir(parents=True)
        # A sibling, so that sub alone ticked leaves its parent unticked.
        (root / "other").mkdir()
        (root / "f.bin").write_bytes(b"k" * 1000)
        (root / "sub" / "deep" / "g.bin").write_bytes(b"g" * 3000)
        self.expand("K: [Data]")
        self.expand("K: [Data]", "Kept")
        click(self.box("K: [Data]", "Kept", "sub")["box"])
        self.shows(f"1 selected folder(s)   {driver.format_size(3000)}", "sub ticked")
        click(self.box("K: [Data]", "Kept")["box"])
        self.shows(f"1 selected folder(s)   {driver.format_size(4000)}", "its parent ticked")
        time.sleep(1.5)
        (root / "sub" / "deep" / "w.bin").write_bytes(b"w" * (1 << 20))
        self.shows(f"1 selected folder(s)   {driver.format_size(4000 + (1 << 20))}",
                   "1 MiB written into a folder counted before its parent was ticked")

    def test_a_new_folder_in_an_open_ticked_folder_comes_ticked(self):
        fixture, before = self.tick("Docs")
        self.expand("K: [Data]", "Docs")
        made = fixture / "New"
        self.addCleanup(lambda: shutil.rmtree(made, ignore_errors=True))
        start = time.monotonic()
        made.mkdir()
        shown = wait_for(lambda: item(("K: [Data]", "Docs", "New")), timeout=30)
        self.assertIsNotNone(shown, "the new folder did not show")
        self.record("a new folder shown", time.monotonic() - start)
        self.assertEqual(shown["state"] & 0xF000, 0x2000, "the new folder is not ticked")
        self.assertEqual(status(), f"1 selected folder(s)   {driver.format_size(before)}")

    def test_a_ticked_folder_deleted_and_then_its_parent_leave_the_selection_within_two_seconds(self):
        """K:\\Gone\\X and K:\\Gone\\Yy ticked: X deleted, then Gone with Yy,
        with no F5: each time the line's count falls within 2 s, and no
        tick moves to a folder that was not ticked."""
        root = driver.E2E_FIXTURE / "k" / "Gone"
        self.addCleanup(lambda: shutil.rmtree(root, ignore_errors=True))
        for name in ("X", "Yy", "Other"):
            (root / name).mkdir(parents=True)
            (root / name / "f.bin").write_bytes(b"g" * 1000)
        self.expand("K: [Data]")
        self.expand("K: [Data]", "Gone")
        for name in ("X", "Yy"):
            click(self.box("K: [Data]", "Gone", name)["box"])
        self.shows(f"2 selected folder(s)   {driver.format_size(2000)}", "both ticked")
        for gone, line in ((root / "X", f"1 selected folder(s)   {driver.format_size(1000)}"),
                           (root, "0 selected folder(s)   ")):
            with self.subTest(deleted=gone.name):
                shutil.rmtree(gone)
                self.shows(line, f"a ticked folder's count fell after {gone.name} was deleted", within=2.5)
        self.assertEqual(ticked_texts(), [], "a tick moved to a folder that was not ticked")

    def test_ticked_folders_whose_parent_is_renamed_follow_its_new_name(self):
        """K:\\Par\\Xx and K:\\Par\\Yy ticked, Par renamed three times with no
        F5, a file written into Xx at once after each: the file shows in the
        line within 2 s, and the ticks stay on Xx and Yy under the new name,
        no other folder ticked; moved into another folder at last, its ticks
        leave the selection."""
        root = driver.E2E_FIXTURE / "k"
        parent = root / "Par"
        self.addCleanup(lambda: [shutil.rmtree(root / f"Par{step}", ignore_errors=True) for step in range(4)])
        self.addCleanup(lambda: shutil.rmtree(parent, ignore_errors=True))
        for name in ("Xx", "Yy", "Other"):
            (parent / name).mkdir(parents=True)
            (parent / name / "f.bin").write_bytes(b"p" * 1000)
        # Xx open, so that a change in it has it listed again.
        (parent / "Xx" / "sub").mkdir()
        self.expand("K: [Data]")
        self.expand("K: [Data]", "Par")
        self.expand("K: [Data]", "Par", "Xx")
        for name in ("Xx", "Yy"):
            click(self.box("K: [Data]", "Par", name)["box"])
        total = 2000
        self.shows(f"2 selected folder(s)   {driver.format_size(total)}", "both ticked")
        for step in range(1, 4):
            with self.subTest(rename=step):
                renamed = root / f"Par{step}"
                parent.rename(renamed)
                parent = renamed
                # Written at once: the change must not be taken for Xx's
                # going.
                (parent / "Xx" / f"w{step}.bin").write_bytes(b"w" * (1 << 20))
                total += 1 << 20
                self.shows(f"2 selected folder(s)   {driver.format_size(total)}",
                           f"1 MiB written below a parent just renamed shown ({step})", within=2.5)
                self.assertEqual(ticked_texts(), ["Xx", "sub", "Yy"], f"after Par was renamed to {renamed.name}")
                self.assertIsNotNone(item(("K: [Data]", renamed.name, "Xx")), f"{renamed.name}\\Xx is not shown")
        # Moved to another parent, it is not followed there: its ticks go.
        away = root / "Away"
        self.addCleanup(lambda: shutil.rmtree(away, ignore_errors=True))
        away.mkdir()
        parent.rename(away / parent.name)
        self.shows("0 selected folder(s)   ", "ticks under a parent moved elsewhere left the selection")

    def test_new_empty_folders_in_an_open_ticked_drive_show_within_two_seconds(self):
        """K: ticked whole and open: an empty folder made in its root shows,
        ticked, with nothing else written; one-letter names, whose notice
        is the shortest a record can be."""
        click(self.box("K: [Data]")["box"])
        self.assertTrue(settled_status("1 selected folder(s)   1.62 MB"), status())
        self.expand("K: [Data]")
        for name in ("c", "d"):
            with self.subTest(folder=name):
                made = driver.E2E_FIXTURE / "k" / name
                self.addCleanup(lambda made=made: shutil.rmtree(made, ignore_errors=True))
                start = time.monotonic()
                made.mkdir()
                shown = wait_for(lambda: item(("K: [Data]", name)), timeout=10, step=0.1)
                took = time.monotonic() - start
                self.assertIsNotNone(shown, f"K:\\{name} did not show")
                self.record(f"a new empty folder in a ticked drive's root shown ({name})", took)
                self.assertLess(took, 2.5, f"K:\\{name} showed after {took:.2f} s")
                self.assertEqual(shown["state"] & 0xF000, 0x2000, f"K:\\{name} is not ticked")

    def test_five_thousand_files_written_at_once_end_in_the_exact_figure(self):
        fixture, before = self.tick("Media")
        burst = fixture / "Burst"
        self.addCleanup(lambda: shutil.rmtree(burst, ignore_errors=True))
        burst.mkdir()
        for index in range(5000):
            (burst / f"f{index:04d}.bin").write_bytes(b"b" * 100)
        self.shows(f"1 selected folder(s)   {driver.format_size(before + 500000)}", "5,000 files written")


class FollowingBound(QuarvelWindow):
    """Under Wine each folder followed holds one of the user's inotify
    watches, which all the user's programs share: the program holds a
    quarter of them at most."""

    def test_a_folder_of_more_folders_than_the_bound_leaves_the_watches_to_other_programs(self):
        bound = int(Path("/proc/sys/fs/inotify/max_user_watches").read_text()) // 4
        if bound > 100_000:
            self.skipTest(f"a quarter of the user's inotify watches is {bound}: a tree past it takes too long")
        root = driver.E2E_FIXTURE / "k" / "Wide"
        self.addCleanup(lambda: shutil.rmtree(root, ignore_errors=True))
        leaves = 250
        for group in range(bound // leaves + 8):
            for leaf in range(leaves):
                os.makedirs(root / f"g{group:04d}" / f"l{leaf:03d}")
        (root / "f.bin").write_bytes(b"w" * 1000)
        # A folder beside it, ticked first, is followed still.
        docs = driver.E2E_FIXTURE / "k" / "Docs"
        docs_bytes = reckon(docs)
        self.expand("K: [Data]")
        click(self.box("K: [Data]", "Docs")["box"])
        click(self.box("K: [Data]", "Wide")["box"])
        total = docs_bytes + 1000
        self.assertTrue(settled_status(f"2 selected folder(s)   {driver.format_size(total)}", timeout=240), status())
        held = wait_for(lambda: driver.wine_server_watches() <= bound, timeout=10) or driver.wine_server_watches()
        self.assertIs(held, True, f"the prefix's Wine server holds {held} inotify watches, over {bound}")
        with tempfile.TemporaryDirectory() as elsewhere:
            self.assertTrue(driver.inotify_tells_a_change(elsewhere), "another program's inotify watch told nothing")
        written = docs / "Old" / "beside.bin"
        self.addCleanup(lambda: written.unlink(missing_ok=True))
        written.write_bytes(b"b" * (1 << 20))
        self.assertTrue(settled_status(f"2 selected folder(s)   {driver.format_size(total + (1 << 20))}", timeout=30),
                        f"a file written beside the folder past the bound: {status()!r}")


class PendingListing(QuarvelWindow):
    """L:\\Many holds 20,000 folders side by side: its listing, a probe of
    each, takes seconds under Wine, and the window must not wait for it.
    Its items are read one at a time, never the whole tree."""
    MANY = ("L:", "Many")

    def test_the_window_answers_while_a_big_folder_is_listed_and_it_arrives_ticked_and_open(self):
        self.expand("L:")
        self.expand("K: [Data]")
        click(self.box(*self.MANY)["label"])
        # Meanwhile another folder's tick counts, and a tick on Many itself
        # takes effect at once.
        click(self.box("K: [Data]", "Docs")["box"])
        self.assertTrue(settled_status("1 selected folder(s)   1.50 KB", timeout=10), status())
        self.assertEqual(summary(self.MANY)["children"], 0, "Many's listing ended before the window answered")
        screenshot("listing-pending.png", window("quarvel")["rect"])
        click(self.box(*self.MANY)["box"])
        self.assertTrue(wait_for(lambda: summary(self.MANY)["state"] & 0xF000 == 0x2000, timeout=5), "no tick")
        self.assertEqual(summary(self.MANY)["children"], 0, "Many's listing ended before the tick: no proof")
        # Reading 20,000 children from outside takes Wine some 20 s; they come
        # in one insertion, so a read finds none or all of them.
        arrived = wait_for(lambda: (lambda found: found["children"] and found)(summary(self.MANY)), timeout=120,
                           step=0.5)
        self.assertTrue(arrived, "Many's children never came")
        self.assertEqual(arrived["children"], 20000)
        self.assertEqual(arrived["ticked"], 20000, "children of the ticked folder arrived unticked")
        self.assertTrue(arrived["state"] & 0x20, "Many did not open when its children came")
        self.assertTrue(settled_status("2 selected folder(s)   1.50 KB", timeout=30), status())

    def test_closing_while_a_big_folder_is_listed_ends_the_process_within_two_seconds(self):
        self.expand("L:")
        click(self.box(*self.MANY)["label"])
        time.sleep(0.3)
        self.assertEqual(summary(self.MANY)["children"], 0, "Many's listing ended before the close: no proof")
        probe("post", "quarvel", "0x0010", "0")  # WM_CLOSE
        # Without a window manager Wine waits 2 s for the window's withdrawal
        # as it goes, whatever the program: the process is timed from there.
        self.assertTrue(wait_for(lambda: window("quarvel") is None, timeout=10, step=0.02), "the window stayed")
        gone = time.monotonic()
        self.assertEqual(self.ended(timeout=10), 0)
        self.assertLess(time.monotonic() - gone, 2.0, "the process outlived the listing's cancel")


class CommandLine(QuarvelWindow):
    """quarvel.exe FOLDER...: the folders start ticked and counted."""
    ARGUMENTS = ("K:\\Docs\\Old", "K:/Media")

    def test_folders_from_the_command_line_start_ticked_and_counted(self):
        self.assertTrue(settled_status("2 selected folder(s)   1.50 MB"), status())
        old = item(("K: [Data]", "Docs", "Old"))
        self.assertIsNotNone(old and old["label"], "Old is not shown: its ancestors were not opened")
        self.assertEqual(old["state"] & 0xF000, 0x2000)
        self.assertTrue(old["state"] & 0x2, "the first folder named is the caret")
        self.assertEqual(item(("K: [Data]", "Media"))["state"] & 0xF000, 0x2000)
        # Old is Docs's only subfolder, so Docs is ticked too and stands for it.
        self.assertEqual(item(("K: [Data]", "Docs"))["state"] & 0xF000, 0x2000)
        self.assertEqual(item(("K: [Data]",))["state"] & 0xF000, 0x1000, "Big is not ticked")
        screenshot("command-line.png", window("quarvel")["rect"])


class HighDpi(unittest.TestCase):
    """The window at 100, 150 and 200 % scaling (the prefix's LogPixels):
    rows and indent made for the check box and the icon, a screenshot of
    each in build/artifacts."""
    # dpi: the smallest row and the indent, as the tree makes them.
    EXPECTED = {96: (16, 19), 144: (26, 29), 192: (32, 38)}

    def set_dpi(self, dpi):
        driver.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                    str(dpi), "/f")

    LONG = driver.E2E_FIXTURE / "l" / "Long"
    LONG_NAMES = ("photos of the summer holidays by the sea in two thousand and twenty six",
                  "b", "cc", "scans", "a folder with a name that takes the whole width of the window")

    def shoot_long_names_sorted(self, dpi):
        """L:\\Long, open, ticked and sorted by a click on "Size", as the window
        first opens: first-view-DPI.png."""
        self.expand("L:")
        self.expand("L:", "Long")
        wait_for(lambda: item(("L:", "Long", self.LONG_NAMES[1])), timeout=20)
        click(item(("L:", "Long"))["box"])
        # K:\\Docs stays ticked beside it.
        total = sum(reckon(self.LONG / name) for name in self.LONG_NAMES) + reckon(driver.E2E_FIXTURE / "k" / "Docs")
        self.assertTrue(settled_status(f"2 selected folder(s)   {driver.format_size(total)}"), status())
        driver.click_header(1)
        self.assertTrue(wait_for(lambda: driver.header()[1]["format"] & driver.SORT_ARROW_DOWN, timeout=10))
        time.sleep(0.5)
        screenshot(f"first-view-{dpi}.png", window("quarvel")["rect"])

    def expand(self, *path):
        entry = wait_for(lambda: item(path), timeout=20)
        self.assertIsNotNone(entry and entry["label"], f"item {path} is not shown")
        if not wait_for(lambda: (item(path) or {}).get("state", 0) & 0x20, timeout=1):
            click(entry["label"])
            wait_for(lambda: (item(path) or {}).get("state", 0) & 0x20, timeout=20)

    def test_rows_indent_and_window_follow_the_dpi(self):
        self.addCleanup(self.set_dpi, 96)
        self.addCleanup(shutil.rmtree, self.LONG, True)
        for at, name in enumerate(self.LONG_NAMES):
            (self.LONG / name).mkdir(parents=True, exist_ok=True)
            (self.LONG / name / "f.bin").write_bytes(b"q" * (1000 * (at + 1) ** 2))
        (driver.ARTIFACTS / "dpi.txt").unlink(missing_ok=True)
        sizes = {}
        for dpi, (row, indent) in self.EXPECTED.items():
            with self.subTest(dpi=dpi):
                self.set_dpi(dpi)
                process, shown = driver.wait_for_window(start_quarvel())
                try:
                    self.assertIsNotNone(shown, "the window did not appear")
                    click(wait_for(lambda: item(("K: [Data]",)), timeout=20)["label"])
                    wait_for(lambda: item(("K: [Data]", "Docs")), timeout=20)
                    time.sleep(1)
                    shot = screenshot(f"dpi-{dpi}.png", window("quarvel")["rect"])
                    # A ticked folder's size and its subfolders', the drive's free space.
                    click(item(("K: [Data]", "Docs"))["label"])
                    wait_for(lambda: item(("K: [Data]", "Docs", "Old")), timeout=20)
                    click(item(("K: [Data]", "Docs"))["box"])
                    self.assertTrue(settled_status("1 selected folder(s)   1.50 KB"), status())
                    time.sleep(0.5)
                    # A probe that a loaded machine keeps from starting reads no window: asked again.
                    shown = wait_for(lambda: window("quarvel"), timeout=20)
                    self.assertIsNotNone(shown, "the window went after the count")
                    screenshot(f"sizes-{dpi}.png", shown["rect"])
                    self.shoot_long_names_sorted(dpi)
                    metrics = dict(re.findall(r"(\w+)=(\S+)", probe("metrics")[1]))
                    with open(driver.ARTIFACTS / "dpi.txt", "a") as figures:
                        print(f"{dpi} DPI: {metrics} -> {shot}", file=figures)
                    self.assertGreaterEqual(int(metrics["row"]), row)
                    self.assertEqual(int(metrics["indent"]), indent)
                    sizes[dpi] = tuple(map(int, metrics["window"].split("x")))
                finally:
                    close_quarvel(process)
        self.assertLess(sizes[96], sizes[144])
        self.assertLess(sizes[144], sizes[192])


if __name__ == "__main__":
    unittest.main()
