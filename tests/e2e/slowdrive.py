"""A drive letter on a FUSE mirror (slowfs.py) whose chosen calls wait or
fail, for the end-to-end tests and the randomized check.

The letter is linked to the mount point by the script that prepares the
prefix, before its Wine server starts; while nothing is mounted there the
drive is an empty folder. Mount with start(), end with stop(): stop()
unmounts and ends the file system's process whatever state it is in, and
the users call it from their clean-ups, so a failed test leaves nothing
mounted.
"""
import json
import os
import subprocess
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
# Debian's python3-fusepy lives with the system's Python, whatever python
# runs the tests.
SYSTEM_PYTHON = "/usr/bin/python3"

# What a held drive answers to nothing: every call that reads a folder, a
# file or the drive's own facts.
ALL_READS = ["getattr", "access", "opendir", "readdir", "open", "read", "statfs", "readlink"]


def mounted(mountpoint):
    with open("/proc/mounts") as mounts:
        return any(line.split()[1] == str(mountpoint) for line in mounts)


def unmount_all_below(folder):
    """Lazily unmounts every mount below folder (left by a run that died)."""
    with open("/proc/mounts") as mounts:
        points = [line.split()[1] for line in mounts if line.split()[1].startswith(str(folder))]
    for point in points:
        subprocess.run(["fusermount", "-u", "-z", point], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class SlowDrive:
    def __init__(self, source, mountpoint, control, log=None):
        self.source, self.mountpoint, self.control = Path(source), Path(mountpoint), Path(control)
        self.log = Path(log) if log else None
        self.process = None
        self.rules = {"hold": [], "fail": []}

    def start(self):
        self.mountpoint.mkdir(parents=True, exist_ok=True)
        unmount_all_below(self.mountpoint)
        self._write()
        self.process = subprocess.Popen([SYSTEM_PYTHON, str(HERE / "slowfs.py"), str(self.source),
                                         str(self.mountpoint), str(self.control)] +
                                        ([str(self.log)] if self.log else []),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        # For the harness's clean-up, should this run die before stop().
        self.control.with_suffix(".mirror-pid").write_text(str(self.process.pid))
        deadline = time.monotonic() + 20
        while not mounted(self.mountpoint):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"the FUSE mirror of {self.source} did not mount on {self.mountpoint}")
            time.sleep(0.05)

    def stop(self):
        if mounted(self.mountpoint):
            subprocess.run(["fusermount", "-u", "-z", str(self.mountpoint)], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
        self.process = None
        self.control.with_suffix(".mirror-pid").unlink(missing_ok=True)

    def calls(self):
        """The program's calls so far, as (op, path, thread) tuples."""
        if not self.log or not self.log.exists():
            return []
        return [tuple(line.split(" ")) for line in self.log.read_text().splitlines() if line.count(" ") == 2]

    def hold(self, path, ops=ALL_READS, below=False):
        """From now on, the program's calls of ops on path (and below it,
        when asked) wait until released."""
        self.rules["hold"].append({"path": path, "ops": list(ops), "below": below})
        self._write()

    def fail(self, path, errno, ops=("opendir",), below=False, program_only=False):
        """From now on, ops on path fail with errno, for every caller, or
        only for quarvel's threads."""
        self.rules["fail"].append({"path": path, "ops": list(ops), "below": below, "errno": errno,
                                   "program_only": program_only})
        self._write()

    def release(self):
        """Every held call goes on, and nothing fails any more."""
        self.rules = {"hold": [], "fail": []}
        self._write()

    def _write(self):
        # Replaced whole, so the file system never reads half a file.
        partial = self.control.with_suffix(".partial")
        partial.write_text(json.dumps(self.rules))
        os.replace(partial, self.control)
