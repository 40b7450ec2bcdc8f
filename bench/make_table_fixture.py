#!/usr/bin/env python3
"""The benchmark's NTFS volume and the same shape on this machine's own file
system: FILES files of 100 bytes in folders of 1,000.

  make_table_fixture.py DIR FILES

Makes DIR/volume.img (filled through ntfs-3g, then mounted read-only on
DIR/mnt) and DIR/native/Files. Run as root; the caller unmounts DIR/mnt.
"""
import os
import subprocess
import sys

FILES_PER_FOLDER, FILE_BYTES = 1000, 100


def fill(root, files):
    data = b"x" * FILE_BYTES
    for index in range(files):
        folder = f"{root}/Files/d{index // FILES_PER_FOLDER:04d}"
        if index % FILES_PER_FOLDER == 0:
            os.makedirs(folder)
        with open(f"{folder}/f{index % FILES_PER_FOLDER:04d}", "wb") as f:
            f.write(data)


def main():
    directory, files = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    image, mount = f"{directory}/volume.img", f"{directory}/mnt"
    os.makedirs(mount, exist_ok=True)
    with open(image, "wb") as f:
        # Room for the records (1 KiB each), the folders' indexes and the logs.
        f.truncate(max(256 << 20, files * 4096))
    subprocess.run(["mkntfs", "-F", "-Q", "-q", image], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["ntfs-3g", image, mount], check=True)
    try:
        fill(mount, files)
        with open(f"{mount}/.windows-serial", "w") as f:
            with open(image, "rb") as boot:
                boot.seek(0x48)
                f.write("%08x\n" % (int.from_bytes(boot.read(8), "little") & 0xFFFFFFFF))
    finally:
        subprocess.run(["umount", mount], check=True)
    fill(f"{directory}/native", files)


if __name__ == "__main__":
    main()
