#!/usr/bin/env python3
"""The release: make dist's zip and its sum, the exe in it, its hardening and
its symbols, and two builds that give the same zip.

Run by CTest from make test; the zip's exe starts in the test's slot (see
driver.py), the rest needs no display.
"""
import os
import shutil
import struct
import subprocess
import unittest
import zipfile
import zlib
from pathlib import Path

import driver
from driver import ARCH, BUILD, PLATFORM, close_quarvel, screenshot, start_quarvel


def pe_sections(image):
    """The sections of a PE image by name, each with its bytes in the file."""
    header = struct.unpack_from("<I", image, 0x3C)[0]
    count = struct.unpack_from("<H", image, header + 6)[0]
    optional_size = struct.unpack_from("<H", image, header + 20)[0]
    table = header + 24 + optional_size
    # A name longer than eight characters is "/N": N bytes into the string
    # table that follows the symbols.
    symbol_table, symbol_count = struct.unpack_from("<II", image, header + 12)
    strings = symbol_table + 18 * symbol_count
    sections = {}
    for index in range(count):
        entry = table + 40 * index
        name = image[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        if name.startswith("/") and symbol_table:
            start = strings + int(name[1:])
            name = image[start:image.index(b"\0", start)].decode("ascii", "replace")
        size, offset = struct.unpack_from("<II", image, entry + 16)
        sections[name] = image[offset:offset + size]
    return sections


class Release(unittest.TestCase):
    """make dist: the zip a Windows user downloads, its sum, and the exe in it."""

    def test_the_dist_zip_matches_its_sum_and_its_exe_runs(self):
        root = Path(__file__).resolve().parents[2]
        subprocess.run([str(root / "scripts" / "dist")], check=True, timeout=300, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, QUARVEL_BUILD=str(BUILD), QUARVEL_ARCH=ARCH))
        dist = BUILD / "dist"
        sums = list(dist.glob(f"quarvel-*-{PLATFORM}.zip.sha256"))
        self.assertEqual(len(sums), 1, sums)
        self.assertRegex(sums[0].name, r"^quarvel-\d+\.\d+\.\d+\.\d+-" + PLATFORM + r"\.zip\.sha256$")
        subprocess.run(["sha256sum", "-c", sums[0].name], cwd=dist, check=True, timeout=60, stdout=subprocess.DEVNULL)
        unpacked = BUILD / "dist-check"
        shutil.rmtree(unpacked, ignore_errors=True)
        with zipfile.ZipFile(dist / sums[0].name[:-len(".sha256")]) as archive:
            self.assertEqual(sorted(archive.namelist()), ["LICENSE.txt", "README.txt", "quarvel.exe"])
            archive.extractall(unpacked)
        self.addCleanup(shutil.rmtree, unpacked, True)
        process, shown = driver.wait_for_window(start_quarvel(exe=unpacked / "quarvel.exe"))
        self.assertIsNotNone(shown, "the exe from the zip showed no window")
        screenshot("dist-exe.png", shown["rect"])
        self.assertEqual(close_quarvel(process), 0)

    def test_the_exe_is_hardened(self):
        """Its header asks for a random base and no executable data, and the
        32-bit image for no SEH handlers; stack canaries are in."""
        image = (BUILD / "app" / "quarvel.exe").read_bytes()
        header = struct.unpack_from("<I", image, 0x3C)[0]
        self.assertEqual(image[header:header + 4], b"PE\0\0")
        optional = header + 4 + 20
        magic = struct.unpack_from("<H", image, optional)[0]
        characteristics = struct.unpack_from("<H", image, optional + 70)[0]
        dynamic_base, nx_compat, no_seh, high_entropy_va = 0x40, 0x100, 0x400, 0x20
        wanted = dynamic_base | nx_compat | (no_seh if magic == 0x10B else high_entropy_va)
        self.assertEqual(characteristics & wanted, wanted, f"DllCharacteristics 0x{characteristics:04x}")
        self.assertIn(".reloc", pe_sections(image), "a random base needs the relocations")
        # The symbols are in the file beside the exe, from the same link.
        nm = "i686-w64-mingw32-nm" if magic == 0x10B else "x86_64-w64-mingw32-nm"
        symbols = subprocess.run([nm, str(BUILD / "app" / "quarvel.debug")], capture_output=True, text=True,
                                 check=True, timeout=60).stdout
        self.assertRegex(symbols, r"\b_*stack_chk_fail\b", "no stack protector in the exe")

    def test_the_exe_is_stripped_and_links_to_its_symbols(self):
        """No symbol table and no debug sections in the exe; its debug link
        names quarvel.debug beside it, with that file's checksum."""
        image = (BUILD / "app" / "quarvel.exe").read_bytes()
        header = struct.unpack_from("<I", image, 0x3C)[0]
        symbol_count = struct.unpack_from("<I", image, header + 4 + 12)[0]
        self.assertEqual(symbol_count, 0, "the exe carries a symbol table")
        sections = pe_sections(image)
        self.assertEqual([name for name in sections if name.startswith((".debug", "/"))], [])
        link = sections.get(".gnu_debuglink")
        self.assertIsNotNone(link, "no debug link")
        name, _, rest = link.partition(b"\0")
        self.assertEqual(name, b"quarvel.debug")
        padding = (4 - (len(name) + 1) % 4) % 4
        crc = struct.unpack_from("<I", rest, padding)[0]
        symbols = (BUILD / "app" / "quarvel.debug").read_bytes()
        self.assertEqual(crc, zlib.crc32(symbols), "the debug link's checksum is not that of quarvel.debug")
        self.assertGreater(len(symbols), len(image) // 4)

    def test_the_release_builds_the_same_twice(self):
        """Two builds of the same source, a source touched in between so the
        exe is compiled and linked again, pack to the same zip. They build a
        copy of the source in a tree of their own: the build tree's exe is
        in use by the other tests meanwhile."""
        root = Path(__file__).resolve().parents[2]
        check = BUILD / "release-check"
        shutil.rmtree(check, ignore_errors=True)
        self.addCleanup(shutil.rmtree, check, True)
        source, build = check / "source", check / "build"
        shutil.copytree(root, source, symlinks=True,
                        ignore=lambda folder, names: {"build", ".git"} & set(names) if Path(folder) == root else set())

        def release_sum():
            subprocess.run([str(source / "scripts" / "dist")], check=True, timeout=500, stdout=subprocess.DEVNULL,
                           env=dict(os.environ, QUARVEL_BUILD=str(build), QUARVEL_ARCH=ARCH))
            sums = list((build / "dist").glob(f"quarvel-*-{PLATFORM}.zip.sha256"))
            self.assertEqual(len(sums), 1, sums)
            return sums[0].read_text().split()[0]

        first = release_sum()
        exe = build / "app" / "quarvel.exe"
        linked = exe.stat().st_mtime_ns
        (source / "app" / "Main.cpp").touch()
        second = release_sum()
        self.assertNotEqual(exe.stat().st_mtime_ns, linked, "the exe was not linked again: no proof")
        self.assertEqual(first, second, "the same source packed to another zip")


if __name__ == "__main__":
    unittest.main()
