#!/usr/bin/python3
"""A mirror of a folder through FUSE whose chosen calls wait or fail: a drive
that stops answering (a dropped share, a sleeping disk), or a folder whose
listing fails for a while.

    slowfs.py SOURCE MOUNTPOINT CONTROL [LOG]

CONTROL is a JSON file, read again whenever it changes:

    {"hold": [{"path": "/deep", "ops": ["readdir"], "below": true}],
     "fail": [{"path": "/gone", "ops": ["opendir"], "errno": 5}]}

A held call waits while its rule stands. Only calls from quarvel's own
threads other than its first are held: Wine's server and every Wine process
(the first thread of quarvel's among them) read each drive's root as they
start, and holding those would freeze every Wine process, the test's own
reader too. With LOG, every call of quarvel's is written there as
"op path thread", thread being "first" or "worker". A held call gives way when its caller is being killed, as a
network file system's does; otherwise the kernel would keep even a killed
process until the call returned. A failing rule fails the calls of every
process, or with "program_only" only quarvel's: a folder that Wine's
server opens but whose listing in the program fails. Runs in the foreground
until unmounted.
"""
import errno
import json
import os
import sys
import threading
import time

import fusepy

POLL_SECONDS = 0.05
SIGKILL_BIT = 1 << (9 - 1)


class Rules:
    """The control file's rules, read again when the file changes."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.stamp = ()
        self.hold, self.fail = [], []

    def current(self):
        # The file is replaced whole each time: a new inode, even when two
        # writes fall within one tick of the file system's clock.
        try:
            info = os.stat(self.path)
            stamp = (info.st_ino, info.st_mtime_ns, info.st_size)
        except FileNotFoundError:
            stamp = None
        with self.lock:
            if stamp != self.stamp:
                self.stamp = stamp
                try:
                    with open(self.path) as control:
                        rules = json.load(control)
                except (OSError, ValueError):
                    rules = {}
                self.hold, self.fail = rules.get("hold", []), rules.get("fail", [])
            return self.hold, self.fail


def matches(rule, op, path):
    if op not in rule.get("ops", []):
        return False
    root = rule["path"].rstrip("/") or "/"
    if path == root:
        return True
    return rule.get("below", False) and path.startswith(root.rstrip("/") + "/")


def status_of(tid):
    try:
        with open(f"/proc/{tid}/status") as status:
            return dict(line.rstrip("\n").split(":\t", 1) for line in status if ":\t" in line)
    except OSError:
        return None


def being_killed(tid):
    status = status_of(tid)
    if status is None or status.get("State", "").startswith(("Z", "X")):
        return True
    pending = int(status.get("SigPnd", "0"), 16) | int(status.get("ShdPnd", "0"), 16)
    return bool(pending & SIGKILL_BIT)


class Mirror(fusepy.Operations):
    def __init__(self, source, control, log=None):
        self.source = os.path.realpath(source)
        self.rules = Rules(control)
        self.programs = {}
        self.log = open(log, "a", buffering=1) if log else None
        self.log_lock = threading.Lock()

    def program_thread(self, tid):
        """"first" or "worker" for a thread of quarvel's, None for others."""
        status = status_of(tid)
        if status is None:
            return None
        tgid = int(status.get("Tgid", "0"))
        if tgid not in self.programs:
            try:
                with open(f"/proc/{tgid}/cmdline", "rb") as cmdline:
                    self.programs[tgid] = b"quarvel.exe" in cmdline.read().lower()
            except OSError:
                return None
        if not self.programs[tgid]:
            return None
        return "first" if tid == tgid else "worker"

    def gate(self, op, path):
        _, _, tid = fusepy.fuse_get_context()
        if self.log:
            thread = self.program_thread(tid)
            if thread:
                with self.log_lock:
                    self.log.write(f"{op} {path} {thread}\n")
        hold, fail = self.rules.current()
        for rule in fail:
            if matches(rule, op, path) and (not rule.get("program_only") or self.program_thread(tid)):
                raise fusepy.FuseOSError(rule.get("errno", errno.EIO))
        if not any(matches(rule, op, path) for rule in hold):
            return
        if self.program_thread(tid) != "worker":
            return
        while any(matches(rule, op, path) for rule in self.rules.current()[0]):
            if being_killed(tid):
                raise fusepy.FuseOSError(errno.EINTR)
            time.sleep(POLL_SECONDS)

    def __call__(self, op, path, *args):
        if isinstance(path, str):
            self.gate(op, path)
            path = self.source + path
        return super().__call__(op, path, *args)

    def access(self, path, mode):
        if not os.access(path, mode):
            raise fusepy.FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.lstat(path)
        return {key: getattr(st, key) for key in ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime",
                                                   "st_nlink", "st_size", "st_uid", "st_blocks")}

    def opendir(self, path):
        if not os.path.isdir(path):
            raise fusepy.FuseOSError(errno.ENOTDIR)
        return 0

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(path)

    def readlink(self, path):
        return os.readlink(path)

    def open(self, path, flags):
        return os.open(path, flags & ~(os.O_WRONLY | os.O_RDWR | os.O_CREAT | os.O_TRUNC | os.O_APPEND))

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)

    def statfs(self, path):
        st = os.statvfs(path)
        return {key: getattr(st, key) for key in ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail",
                                                   "f_ffree", "f_files", "f_flag", "f_frsize", "f_namemax")}


def main():
    source, mountpoint, control = sys.argv[1:4]
    log = sys.argv[4] if len(sys.argv) > 4 else None
    # No caching in the kernel: a change to the source folder, and a rule
    # that starts or ends, shows at the next call.
    fusepy.FUSE(Mirror(source, control, log), mountpoint, foreground=True, nothreads=False, ro=True,
                entry_timeout=0, attr_timeout=0, negative_timeout=0)


if __name__ == "__main__":
    main()
