#!/usr/bin/env python3
"""Makes the NTFS volume images the file-table tests read, and mounts one.

  ntfs_fixture.py DIR

DIR/volume.img is an NTFS volume filled through ntfs-3g with the shapes the
table reader must count as the walk does; it is left mounted read-only on
DIR/mnt, so that a drive letter can list it while its raw volume (the
prefix's "k::" link) names the image. Beside it: damaged.img (the same
volume with one record torn), plain.img (no file system) and other.img
(another NTFS volume). The script checks that the volume really has what the
tests rely on (a fragmented $MFT, a file whose names need an attribute list,
a compressed file) and fails otherwise.
"""
import os
import shutil
import struct
import subprocess
import sys

# A folder of many small files: a walk of the mount that lasts past the
# moment the table is read (about 160 us a file under Wine).
BULK_FOLDERS, BULK_FILES_EACH, BULK_FILE_BYTES = 100, 100, 3
MANY_NAMES = 150


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def write(path, size, byte=b"\0"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(byte * size)


def set_attributes(path, attributes):
    run("setfattr", "-n", "system.ntfs_attrib_be", "-v", "0x%08x" % attributes, path)


def mount_point_data(target):
    substitute = ("\\??\\" + target).encode("utf-16-le")
    printed = target.encode("utf-16-le")
    body = struct.pack("<HHHH", 0, len(substitute), len(substitute) + 2, len(printed))
    body += substitute + b"\0\0" + printed + b"\0\0"
    return struct.pack("<IHH", 0xA0000003, len(body), 0) + body


def relative_symlink_data(target):
    name = target.encode("utf-16-le")
    body = struct.pack("<HHHHI", 0, len(name), len(name), len(name), 1) + name + name
    return struct.pack("<IHH", 0xA000000C, len(body), 0) + body


def set_reparse(path, data):
    run("setfattr", "-n", "system.ntfs_reparse_data", "-v", "0x" + data.hex(), path)


def fragment_the_table(root):
    """Fills the volume, then frees every other block: the records made next
    must extend $MFT into the holes."""
    fill = os.path.join(root, "fill")
    os.makedirs(fill)
    count = 0
    while True:
        try:
            write(os.path.join(fill, str(count)), 256 * 1024)
        except OSError:
            break
        count += 1
    for index in range(0, count, 2):
        os.remove(os.path.join(fill, str(index)))
    return fill


def fill_volume(root):
    fill = fragment_the_table(root)
    write(f"{root}/Nested/top.bin", 1000)
    write(f"{root}/Nested/empty.bin", 0)
    # A long name with a short one beside it (namespaces Win32 and DOS): one
    # name as a listing shows it.
    write(f"{root}/Nested/a long name.bin", 500)
    run("setfattr", "-n", "system.ntfs_dos_name", "-v", "ALONGN~1.BIN", f"{root}/Nested/a long name.bin")
    write(f"{root}/Nested/one/a.bin", 2000)
    write(f"{root}/Nested/one/two/b.bin", 3000)
    os.makedirs(f"{root}/Nested/one/two/three")
    write(f"{root}/Sparse/small.bin", 10)
    with open(f"{root}/Sparse/huge.bin", "wb") as f:
        f.truncate(5 << 30)
    write(f"{root}/Links/a.bin", 3000)
    os.link(f"{root}/Links/a.bin", f"{root}/Links/a-again.bin")
    write(f"{root}/Across/own.bin", 500)
    os.link(f"{root}/Links/a.bin", f"{root}/Across/a-elsewhere.bin")
    write(f"{root}/Streams/file.bin", 100)
    write(f"{root}/Streams/file.bin:extra", 5000)
    os.makedirs(f"{root}/Compressed")
    set_attributes(f"{root}/Compressed", 0x10 | 0x800)
    write(f"{root}/Compressed/c.bin", 200000, b"compressible ")
    write(f"{root}/Reparse/target/t.bin", 7000)
    write(f"{root}/Reparse/own.bin", 11)
    for name in ("junction", "symlink"):
        os.makedirs(f"{root}/Reparse/{name}")
    set_reparse(f"{root}/Reparse/junction", mount_point_data("K:\\Reparse\\target"))
    set_reparse(f"{root}/Reparse/symlink", relative_symlink_data("target"))
    write(f"{root}/ManyNames/base.bin", 1234)
    for index in range(MANY_NAMES):
        os.link(f"{root}/ManyNames/base.bin", f"{root}/ManyNames/{'n' * 100}{index:03d}.bin")
    for folder in range(BULK_FOLDERS):
        for index in range(BULK_FILES_EACH):
            write(f"{root}/Bulk/d{folder:02d}/f{index:03d}", BULK_FILE_BYTES)
    shutil.rmtree(fill)


def serial_of(image):
    with open(image, "rb") as f:
        boot = f.read(512)
    return struct.unpack_from("<Q", boot, 0x48)[0]


def table_runs(image):
    out = subprocess.run(["ntfsinfo", "-v", "-i", "0", image], check=True, capture_output=True, text=True).stdout
    runs, in_data = 0, False
    for line in out.splitlines():
        if line.startswith("Dumping attribute"):
            in_data = "$DATA" in line
        elif in_data and line.strip().startswith("0x"):
            runs += 1
    return runs


def check_volume(image):
    runs = table_runs(image)
    if runs < 2:
        sys.exit(f"ntfs_fixture: $MFT has {runs} run(s), not fragmented")
    listed = subprocess.run(["ntfsinfo", "-v", "-F", "/ManyNames/base.bin", image], check=True,
                            capture_output=True, text=True).stdout
    if "$ATTRIBUTE_LIST" not in listed:
        sys.exit("ntfs_fixture: /ManyNames/base.bin has no attribute list")
    short = subprocess.run(["ntfsinfo", "-v", "-F", "/Nested/a long name.bin", image], check=True,
                           capture_output=True, text=True).stdout
    if "Namespace:\t\t DOS" not in short:
        sys.exit("ntfs_fixture: /Nested/a long name.bin has no DOS name")
    compressed = subprocess.run(["ntfsinfo", "-v", "-F", "/Compressed/c.bin", image], check=True,
                                capture_output=True, text=True).stdout
    if "COMPRESSED" not in compressed:
        sys.exit("ntfs_fixture: /Compressed/c.bin is not compressed")


def tear_a_record(source, target, name):
    """Copies the image and breaks the update sequence of the in-use record
    that holds name, as a torn write would."""
    shutil.copyfile(source, target)
    encoded = name.encode("utf-16-le")
    with open(target, "r+b") as f:
        data = f.read()
        for at in range(0, len(data) - 1024, 512):
            record = data[at:at + 1024]
            if record[:4] == b"FILE" and struct.unpack_from("<H", record, 0x16)[0] & 1 and encoded in record:
                f.seek(at + 510)
                f.write(bytes([record[510] ^ 0xFF, record[511] ^ 0xFF]))
                return
    sys.exit(f"ntfs_fixture: no record of {name} found")


def main():
    directory = os.path.abspath(sys.argv[1])
    os.makedirs(directory, exist_ok=True)
    image = f"{directory}/volume.img"
    mount = f"{directory}/mnt"
    os.makedirs(mount, exist_ok=True)
    for path in (image, f"{directory}/other.img"):
        with open(path, "wb") as f:
            f.truncate(48 << 20 if path == image else 8 << 20)
        run("mkntfs", "-F", "-Q", "-q", path)
    # Two volumes made in the same second can get the same serial number.
    run("ntfslabel", "--new-serial=5155415256454c31", image)
    run("ntfslabel", "--new-serial=0123456789abcdef", f"{directory}/other.img")
    run("ntfs-3g", "-o", "streams_interface=windows", image, mount)
    try:
        fill_volume(mount)
        # Windows tells a volume's serial number from its boot sector; Wine
        # reads it from this file in the drive's root.
        with open(f"{mount}/.windows-serial", "w") as f:
            f.write("%08x\n" % (serial_of(image) & 0xFFFFFFFF))
    finally:
        run("umount", mount)
    check_volume(image)
    tear_a_record(image, f"{directory}/damaged.img", "a.bin")
    with open(f"{directory}/plain.img", "wb") as f:
        f.write(b"no file system here\n" * 52429)
    run("ntfs-3g", "-o", "ro", image, mount)


if __name__ == "__main__":
    main()
