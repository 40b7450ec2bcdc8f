"""The exe on an NTFS volume it may read raw (Wine runs it as root): a ticked
folder whose walk goes on past 300 ms is counted from the volume's file
table, and shows the walk's total. The program says which answered in a
debug line (OutputDebugString), which Wine prints on its seh channel.

Runs in the ntfs prefix (scripts/test): K: and L: both list one NTFS image
mounted read-only; K:'s raw volume is that image, L:'s a copy of it with a
torn record, whose table must not be used.
"""
import unittest

import driver
from driver import click, close_quarvel, settled_status, status, wait_for

# K:\Bulk: 10,000 files of 3 bytes in 100 folders (tests/support/ntfs_fixture.py).
BULK_STATUS = "1 selected folder(s)   " + driver.format_size(100 * 100 * 3)


class FileTable(unittest.TestCase):
    CASES = (
        ("K", "quarvel: K:\\Bulk\\ counted from the volume's file table"),
        ("L", "quarvel: L: the file table is not used: a record failed its checks"),
    )

    def test_a_long_walk_is_answered_by_the_table_or_where_it_is_torn_by_the_walk(self):
        for letter, line in self.CASES:
            with self.subTest(letter=letter):
                log = self.tick_bulk(letter)
                self.assertIn(line, log)
                if letter == "L":
                    self.assertNotIn("counted from the volume's file table", log)

    def tick_bulk(self, letter):
        """Ticks LETTER:\\Bulk, waits for its total and closes; what the
        program said on its debug channel."""
        env = dict(driver.ENV, WINEDEBUG="-all,warn+seh")
        process, shown = driver.wait_for_window(driver.start_quarvel(env=env))
        with process.wine_errors as err:
            try:
                self.assertIsNotNone(shown, "no window")
                drive = wait_for(lambda: driver.drive_item(letter), timeout=20)
                self.assertIsNotNone(drive and drive["label"], f"drive {letter}: is not shown")
                click(drive["label"])
                bulk = wait_for(lambda: driver.shown_folder(letter, "Bulk"), timeout=30)
                self.assertIsNotNone(bulk, f"{letter}:\\Bulk is not shown")
                click(bulk["box"])
                self.assertTrue(settled_status(BULK_STATUS, timeout=60), status())
            finally:
                if process.poll() is None:
                    close_quarvel(process)
            err.seek(0)
            # Wine escapes the line's backslashes.
            return err.read().decode("utf-8", "replace").replace("\\\\", "\\")



if __name__ == "__main__":
    unittest.main()
