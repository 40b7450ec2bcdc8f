#!/usr/bin/env python3
"""Random user input on the real quarvel.exe, each step's outcome predicted.

A seeded sequence of real X input (presses on boxes, labels and buttons,
double-clicks, bursts of clicks, Space, keyboard expansion, context menus by
mouse and by Shift+F10, F5, Ctrl+C, pauses) on fixture drives of its own, and of
changes to the disk: folders that appear, vanish or are renamed, files added
to or removed from ticked folders, and a folder whose listings fail for a
while (S: is a FUSE mirror, slowfs.py, whose listings of that folder fail
until a later action lets them go). S:'s changes are made behind the mirror,
where the program's watches cannot see them: F5 shows them. T:'s are made in
a ticked folder as any other program would make them, and no F5 follows:
the program's watches must bring them into the tree and the figures. The check keeps its own model of the
marks every item should carry, worked out from the marks' rules and the
action alone, never read from the program. After each action it waits for
the status line the model predicts (the count of topmost ticks and the total
reckoned natively on Linux from the folders the drive letters map to, each
folder's size as it was when it was last measured), and then holds every
item's tick and bold to the model.

Run by scripts/stress (and, for one short sequence, by make test), which
prepares the prefix, the fixture and the display:

    stress.py [--seed S] [--actions N] [--minutes M]

With --minutes, seeds S, S+1, ... run one after another until the time is up.
A failure prints the seed, the step and the actions so far; the same seed and
action count replay it.
"""
import argparse
import errno
import os
import random
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

import driver
from driver import click, format_size, probe, screenshot, window, xdotool
from slowdrive import SlowDrive

# The folder each drive letter of the stress prefix maps to.
DOSDEVICES = driver.PREFIX / "dosdevices"
FIXTURE = driver.SLOT_DIR / "stress"
# S: shows the source folder through the mirror mounted on the mount point.
MIRROR_SOURCE, MIRROR_MOUNT, MIRROR_PRISTINE = FIXTURE / "s", FIXTURE / "s-mnt", FIXTURE / "s-pristine"
# T: as made: the changes the program follows are made there.
FOLLOWED, FOLLOWED_PRISTINE = FIXTURE / "t", FIXTURE / "t-pristine"
# The program watches at most this many topmost ticked folders.
WATCHED_FOLDERS = 64
# Thousands of folders side by side: the disk changes leave them be.
UNCHANGED = "Many"
# How long after an F5 the disk is left alone: F5's listings show nothing
# when nothing changed, so the check cannot see them all arrive.
F5_SETTLE_SECONDS = 2.0
F5_SETTLE_MANY_SECONDS = 15.0
# How long a line that says "counting…" may take to reach the figure
# predicted.
COUNTING_TIMEOUT_SECONDS = 180.0

STATUS = re.compile(r"^(\d+) selected folder\(s\)   (.*)$")


def linux_folder(texts):
    """The Linux folder behind an item reached by these texts from the top:
    for S:, the mirror's source, read without the mirror."""
    letter = texts[0][0].lower()
    folder = Path(os.path.realpath(DOSDEVICES / f"{letter}:"))
    if folder == Path(os.path.realpath(MIRROR_MOUNT)):
        folder = MIRROR_SOURCE
    return folder.joinpath(*texts[1:])


def reckon_files(folder, files):
    """Bytes of these files of a folder as the walk counts them: each file's
    data length; a dangling link is not listed by Wine."""
    total = 0
    for name in files:
        try:
            info = os.stat(folder / name)
        except OSError:
            continue
        if os.path.isfile(folder / name):
            total += info.st_size
    return total


def tree_of(items):
    """Parent index and texts from the root for each item of a depth-first listing."""
    parents, paths, stack = [], [], []
    for index, entry in enumerate(items):
        del stack[entry["depth"]:]
        parents.append(stack[-1] if stack else None)
        paths.append([items[i]["text"] for i in stack] + [entry["text"]])
        stack.append(index)
    return parents, paths


def ticked(entry):
    return (entry["state"] >> 12) & 3 != 1


def bold(entry):
    return bool(entry["state"] & 0x10)


class Model:
    """The marks every item should carry, by its texts from the top, worked
    out from the marks' rules and the actions alone."""

    def __init__(self):
        self.ticked = {}
        # The size of each topmost folder as the program measured it: when
        # it became one of the selection, or at the last F5.
        self.sizes = {}
        # The total of every folder a walk finished, while it stays at or
        # below a topmost folder: a later walk takes it as it was.
        self.kept = {}
        # The folder (a path of texts) whose listings fail, if any.
        self.failing = None
        # Folders deleted or renamed on the disk that the program follows:
        # the tree may show them a moment longer, and they are not learned
        # again from it while they are not on the disk.
        self.went = set()

    def learn(self, paths):
        """Items shown for the first time arrive with their parent's mark:
        ticked under a ticked folder, unticked elsewhere. Paths come depth
        first, so a parent is known before its children."""
        for path in paths:
            if path not in self.ticked and not self.gone_from_disk(path):
                self.ticked[path] = len(path) > 1 and self.ticked[path[:-1]]

    def gone_from_disk(self, path):
        return any(path[:len(went)] == went for went in self.went) and not linux_folder(path).exists()

    def children(self, path):
        return [p for p in self.ticked if len(p) == len(path) + 1 and p[:len(path)] == path]

    def below(self, path):
        return [p for p in self.ticked if len(p) > len(path) and p[:len(path)] == path]

    def mark_subtree(self, path, tick):
        """Select (tick) or Deselect (untick) the subtree, then judge each
        ancestor, bottom up: ticked exactly when all its children are."""
        for p in [path] + self.below(path):
            self.ticked[p] = tick
        for depth in range(len(path) - 1, 0, -1):
            parent = path[:depth]
            self.ticked[parent] = all(self.ticked[c] for c in self.children(parent))

    def toggle(self, path):
        self.mark_subtree(path, not self.ticked[path])
        self.forget_sizes_of_the_unselected()

    def forget_sizes_of_the_unselected(self):
        """Every change of the selection hands the program's cache the new
        topmost folders: the sizes of those that stay are kept, the others
        go, and a folder that comes back is measured again. The subtotals
        kept are those at or below a topmost folder."""
        topmost = set(self.topmost())
        self.sizes = {path: size for path, size in self.sizes.items() if path in topmost}
        self.kept = {path: size for path, size in self.kept.items()
                     if any(path[:depth] in topmost for depth in range(1, len(path) + 1))}

    def measure(self, path):
        """A walk of the folder as the program makes it: a subfolder kept is
        taken as it was, every other is reckoned from the disk now, and each
        folder the walk finishes is kept, except one whose listing fails and
        every folder above it."""
        if path in self.kept:
            return self.kept[path]
        top = linux_folder(path)
        # A folder link ticked counts nothing: the walk never follows one,
        # not even as the folder it was asked for.
        if top.is_symlink():
            return 0
        failing = linux_folder(self.failing) if self.failing else None
        order, own, children = [], {}, {}
        for root, dirs, files in os.walk(top):
            folder = Path(root)
            texts = path + folder.relative_to(top).parts
            order.append((folder, texts))
            children[folder] = []
            if failing and folder == failing:
                dirs.clear()
                own[folder] = None
                continue
            own[folder] = reckon_files(folder, files)
            for name in list(dirs):
                if (folder / name).is_symlink():
                    continue
                if texts + (name,) in self.kept:
                    own[folder] += self.kept[texts + (name,)]
                    dirs.remove(name)
                else:
                    children[folder].append(folder / name)
        totals, whole = {}, {}
        for folder, texts in reversed(order):
            # A subfolder that could not be listed was never yielded: it
            # counts nothing, and its folder is not whole.
            below = [child for child in children[folder] if child in totals]
            totals[folder] = (own[folder] or 0) + sum(totals[child] for child in below)
            whole[folder] = (own[folder] is not None and len(below) == len(children[folder]) and
                             all(whole[child] for child in below))
            if whole[folder]:
                self.kept[texts] = totals[folder]
        return totals.get(top, 0)

    def remove(self, path):
        for p in [path] + self.below(path):
            del self.ticked[p]

    def judge_from(self, folder):
        """The folder and each folder above it judged again after children
        went. A folder is ticked when every child it has left is ticked;
        one whose children have all gone keeps the tick it had, since
        nothing below it says otherwise any more."""
        for depth in range(len(folder), 0, -1):
            parent = folder[:depth]
            children = self.children(parent)
            if children:
                self.ticked[parent] = all(self.ticked[c] for c in children)

    def relist(self, folder, names):
        """One folder listed again: it loses the children no longer on disk
        and gains the new ones with its tick; whether any went."""
        gone = [child for child in self.children(folder) if child[-1] not in names]
        for child in gone:
            self.remove(child)
        for name in sorted(names):
            if folder + (name,) not in self.ticked:
                self.ticked[folder + (name,)] = self.ticked[folder]
        return bool(gone)

    def follow(self, folder, gone, names, renamed_to=None):
        """A change in a topmost folder, followed with no F5: its figure goes
        and is measured again, taking its subfolders kept as they are, but
        for one that went (gone) and all below it. A subfolder renamed
        (renamed_to, its new name) keeps its item, open or not, with its
        tick and all below it, under the new name. Open (names given), the
        folder is listed again by F5's rules for that one folder."""
        self.sizes.pop(folder, None)
        self.kept.pop(folder, None)
        if gone:
            self.went.add(gone)
            self.kept = {path: size for path, size in self.kept.items() if path[:len(gone)] != gone}
        if gone and renamed_to and gone in self.ticked:
            # What a read since the rename learned of the new name gives
            # way to the old item's marks.
            new = gone[:-1] + (renamed_to,)
            self.ticked = {(new + path[len(gone):] if path[:len(gone)] == gone else path): tick
                           for path, tick in self.ticked.items() if path[:len(new)] != new}
        if names is not None and self.relist(folder, names):
            self.judge_from(folder)

    def rename_topmost(self, path, new):
        """A topmost folder renamed on the disk keeps its item, its tick and
        everything below it under its new name; its figure is walked anew."""
        def moved(p):
            return new + p[len(path):] if p[:len(path)] == path else p
        self.went.add(path)
        self.ticked = {moved(p): tick for p, tick in self.ticked.items()}
        self.kept = {moved(p): size for p, size in self.kept.items() if p != path}
        self.sizes.pop(path, None)

    def rename_above(self, parent, new):
        """A folder above topmost ones renamed on the disk: every item below
        it keeps its marks under the new name, and what was measured below
        it is measured anew."""
        def below(p):
            return p[:len(parent)] == parent
        self.went.add(parent)
        self.ticked = {(new + p[len(parent):] if below(p) else p): tick for p, tick in self.ticked.items()}
        self.sizes = {p: size for p, size in self.sizes.items() if not below(p)}
        self.kept = {p: size for p, size in self.kept.items() if not below(p)}

    def delete(self, gone, parent_names):
        """A folder deleted on the disk with all below it: its item goes, and
        its parent, listed again (open or not), is judged by the children
        it has left."""
        self.went.add(gone)
        self.remove(gone)
        self.sizes = {p: size for p, size in self.sizes.items() if p[:len(gone)] != gone}
        self.kept = {p: size for p, size in self.kept.items() if p[:len(gone)] != gone}
        parent = gone[:-1]
        if parent_names is not None and parent in self.ticked:
            self.relist(parent, parent_names)
            self.judge_from(parent)

    def refresh(self, relisted, on_disk):
        """F5: each folder listed again (relisted, parents first) loses the
        children no longer on disk and gains the new ones, which come with
        the folder's tick as it stands before its own loss is judged; a
        folder whose listing fails, or that is gone itself, keeps what it
        shows. Sizes are measured again, from 0."""
        changed = []
        for folder in relisted:
            names = on_disk(folder)
            if folder not in self.ticked or folder == self.failing or names is None:
                continue
            if self.relist(folder, names):
                changed.append(folder)
        for folder in changed:
            if folder in self.ticked:
                self.judge_from(folder)
        self.sizes = {}
        self.kept = {}

    def bold_paths(self):
        """Bold means ticked or something below is: every ticked item and
        all above it, found in one pass (a folder of thousands is shown)."""
        bold = set()
        for path, tick in self.ticked.items():
            if tick:
                bold.update(path[:depth] for depth in range(1, len(path) + 1))
        return bold

    def topmost(self):
        return [p for p, tick in self.ticked.items()
                if tick and not any(self.ticked[p[:depth]] for depth in range(1, len(p)))]

    def status(self):
        topmost = self.topmost()
        for path in topmost:
            if path not in self.sizes:
                self.sizes[path] = self.measure(path)
        total = sum(self.sizes[path] for path in topmost)
        return f"{len(topmost)} selected folder(s)   {format_size(total)}"

    def differences(self, items):
        """Every item whose tick or bold differs from the model's, every
        item the model keeps that the tree no longer shows, and every item
        shown that went from the disk."""
        found = []
        bold_paths = self.bold_paths()
        _parents, paths = tree_of(items)
        shown = set(map(tuple, paths))
        for path in sorted(set(self.ticked) - shown):
            found.append(f"{chr(92).join(path)} is gone from the tree, expected "
                         f"{'ticked' if self.ticked[path] else 'unticked'}")
        for entry, path in zip(items, map(tuple, paths)):
            name = "\\".join(path)
            if path not in self.ticked:
                found.append(f"{name} is shown, though it went from the disk")
                continue
            if ticked(entry) != self.ticked[path]:
                found.append(f"{name} is {'ticked' if ticked(entry) else 'unticked'}, "
                             f"expected {'ticked' if self.ticked[path] else 'unticked'}")
            if bold(entry) != (path in bold_paths):
                found.append(f"{name} is {'bold' if bold(entry) else 'not bold'}, "
                             f"expected {'bold' if path in bold_paths else 'not bold'}")
        return found


class Run:
    """One started quarvel.exe and one seeded sequence of actions on it."""

    def __init__(self, seed, actions, menu_commands, mirror, verbose=False, focus=None):
        self.seed, self.count, self.random = seed, actions, random.Random(seed)
        self.verbose = verbose
        # A drive whose items are picked likelier, with the disk's changes
        # made more often: T: draws the followed changes' rarer kinds.
        self.focus = focus
        self.log = []
        self.menu_commands = menu_commands
        self.mirror = mirror
        self.model = Model()
        self.marks_changed = False
        # At most one change of the disk between two F5s: with two, the
        # order in which F5's listings arrive could decide what a new
        # folder's tick is.
        self.changed_since_f5 = False
        self.created = 0
        # When the last F5's listings may all be in: a change of the disk
        # before then could be read by one still on its way.
        self.f5_settled_at = 0.0
        # What the last Ctrl+C copied, when it was not what the model says.
        self.copy_failure = None
        # Set by a change the program is to follow: the step then waits for
        # its exact figures, which the line's rounding may hide.
        self.following = False

    def start(self):
        # Every seed starts from the same disk: the runs before changed it.
        self.mirror.release()
        shutil.rmtree(MIRROR_SOURCE, ignore_errors=True)
        subprocess.run(["cp", "-a", "--sparse=always", str(MIRROR_PRISTINE), str(MIRROR_SOURCE)], check=True,
                       timeout=120)
        # T:'s files are hard links to the fixture made once: a copy of
        # its own, before the first change, is laid anew for every seed.
        if not FOLLOWED_PRISTINE.exists():
            subprocess.run(["cp", "-a", str(FOLLOWED), str(FOLLOWED_PRISTINE)], check=True, timeout=60)
        shutil.rmtree(FOLLOWED, ignore_errors=True)
        subprocess.run(["cp", "-a", str(FOLLOWED_PRISTINE), str(FOLLOWED)], check=True, timeout=60)
        self.process, self.main = driver.wait_for_window(driver.start_quarvel(), step=0.1)
        if not self.main:
            raise AssertionError("the window quarvel did not appear")

    def stop(self):
        if self.process.poll() is None:
            driver.close_quarvel(self.process)

    def read(self):
        """The status line and the items, each with its path, the model
        taught the items it has not seen yet."""
        line, found = driver.state()
        _parents, paths = tree_of(found)
        for entry, path in zip(found, paths):
            entry["path"] = tuple(path)
        self.model.learn(entry["path"] for entry in found)
        return line, found

    def expect(self, timeout=30.0, counting_timeout=COUNTING_TIMEOUT_SECONDS):
        """Waits until the status line reads what the model predicts and
        every mark is the model's; the reasons why not when time is up. A
        line that says "counting…" is given longer: the program says it is
        not done (a walk of thousands of folders after F5, on a busy
        machine, takes more than the usual wait). While the line is not yet
        the model's, only the line is read: one message, where the whole
        tree is a few for each of its items, seconds of them with a folder
        of thousands open on a loaded machine."""
        start = time.monotonic()
        over = lambda line: time.monotonic() - start >= (
            counting_timeout if (line or "").endswith("   counting\u2026") else timeout)
        line, found = self.read()
        while True:
            reasons = self.reasons(line, found)
            if not reasons or over(line):
                return reasons
            time.sleep(0.3)
            line = driver.status()
            if line == self.model.status() or over(line):
                line, found = self.read()

    def reasons(self, line, found):
        """Why the line and the items read are not what the model predicts."""
        reasons = self.model.differences(found)
        expected = self.model.status()
        if line != expected:
            reasons.insert(0, f"the status line reads {line!r}, expected {expected!r}")
        return reasons

    @staticmethod
    def reckonable(path):
        """C: is Wine's own prefix, whose files Wine shows otherwise than
        Linux does (its libraries, its links): the check leaves it alone."""
        return not path[0].startswith("C:")

    def targets(self, part):
        _line, found = self.read()
        return [entry for entry in found if entry["shown"] and entry[part] and self.reckonable(entry["path"])]

    def caret(self):
        """The caret item's path, when it is one the check may act on."""
        _line, found = self.read()
        for entry in found:
            if entry["state"] & 0x2 and self.reckonable(entry["path"]):
                return entry["path"]
        return None

    def pick(self, part):
        """A random shown item. Labels and buttons of deeper items are
        likelier, so the tree grows deep; boxes of items with more below
        them are likelier, so ticks reach grandchildren: only there do the
        subtree and ancestor rules show."""
        candidates = self.targets(part)
        if not candidates:
            return None
        if part == "box":
            known = list(self.model.ticked)
            weights = [1 + 2 * min(5, sum(1 for p in known if len(p) > len(e["path"]) and p[:len(e["path"])] == e["path"]))
                       for e in candidates]
        else:
            weights = [1 + 3 * len(e["path"]) for e in candidates]
        if self.focus:
            # Deeper boxes likelier too: ticked folders below unticked ones.
            weights = [w * (8 * (len(e["path"]) if part == "box" else 1) if e["path"][0].startswith(self.focus) else 1)
                       for w, e in zip(weights, candidates)]
        return self.random.choices(candidates, weights=weights)[0]

    def menu_open(self):
        code, out = probe("menu")
        return "menu=1" in out

    def close_menu(self):
        for _ in range(3):
            if not self.menu_open():
                return
            xdotool("key", "Escape")
            time.sleep(0.3)

    def choose_from_menu(self, path):
        """Keys to the menu of the item at path once it shows; the words for
        the log and the change the choice makes."""
        if not driver.wait_for(self.menu_open, timeout=10, step=0.1):
            raise AssertionError("the context menu did not open")
        # The entry that changes marks is the one worth trying most.
        command = self.random.choice([c for c in ("select", "select", "listed", "none") if c in self.menu_commands])
        keys = {"select": ["Down", "Down", "Return"],  # the select or deselect entry
                # past Copy Sizes and Sort by Size to a listed folder: it
                # becomes the caret
                "listed": ["Down", "Down", "Down", "Down", "Down", "Return"],
                "none": ["Escape"]}[command]
        xdotool("key", *keys)
        time.sleep(0.3)
        self.close_menu()
        # The entry selects the subtree of an unticked item, deselects that
        # of a ticked one: a toggle either way.
        change = (lambda: self.model.toggle(path)) if command == "select" else None
        return command, change

    # Each action returns the words that name it in the log and the change
    # it makes to the marks (None for none).
    def toggles(self, path, times):
        def change():
            for _ in range(times):
                self.model.toggle(path)
        return change

    def await_first_listing(self, entry, part):
        """A press on the label or button of Many, not listed yet, opens it
        only when its listing of thousands arrives, seconds later, moving
        every row below it: the next action waits for that, as a user would
        wait to see where the rows land."""
        if part == "box" or entry["path"][-1] != "Many" or self.model.children(entry["path"]):
            return
        below = lambda e: len(e["path"]) > len(entry["path"]) and e["path"][:len(entry["path"])] == entry["path"]
        driver.wait_for(lambda: any(below(e) for e in self.read()[1]), timeout=30, step=0.3)

    def press(self, part):
        entry = self.pick(part)
        if not entry:
            return None
        click(entry[part])
        self.await_first_listing(entry, part)
        return f"press {part} of {entry['text']!r}", self.toggles(entry["path"], 1) if part == "box" else None

    def double_click(self):
        part = self.random.choice(["box", "label", "button"])
        entry = self.pick(part)
        if not entry:
            return None
        xdotool("mousemove", *entry[part])
        time.sleep(0.1)
        xdotool("click", "--repeat", "2", "--delay", "60", "1")
        self.await_first_listing(entry, part)
        return f"double-click {part} of {entry['text']!r}", self.toggles(entry["path"], 2) if part == "box" else None

    def burst(self):
        entry = self.pick("box")
        if not entry:
            return None
        clicks, delay = self.random.randint(3, 6), self.random.choice([20, 60, 120, 250])
        xdotool("mousemove", *entry["box"])
        time.sleep(0.1)
        xdotool("click", "--repeat", clicks, "--delay", delay, "1")
        return f"{clicks} clicks {delay} ms apart on the box of {entry['text']!r}", self.toggles(entry["path"], clicks)

    def key(self):
        name = self.random.choice(["space", "space", "Down", "Up", "Right", "Left", "KP_Add", "KP_Subtract",
                                   "KP_Multiply"])
        caret = self.caret()
        if not caret:
            return None
        xdotool("key", name)
        return f"key {name} on {caret[-1]!r}", self.toggles(caret, 1) if name == "space" else None

    def right_press_menu(self):
        entry = self.pick("label")
        if not entry:
            return None
        click(entry["label"], button=3)
        command, change = self.choose_from_menu(entry["path"])
        return f"right press on {entry['text']!r}, then {command}", change

    def keyboard_menu(self):
        caret = self.caret()
        if not caret:
            return None
        xdotool("key", "shift+F10")
        command, change = self.choose_from_menu(caret)
        return f"shift+F10 on {caret[-1]!r}, then {command}", change

    def while_listing(self):
        """A press on the label of a folder of thousands, and at once, from
        what was read before it, another input on that folder: while its
        first listing is on its way (seconds under Wine) a press on its box,
        a second press on its label or a key. Once it has been listed, keys
        only: a folder that opens moves what lies below it."""
        many = next((e for e in self.targets("label") if e["path"][-1] == "Many" and e["box"]), None)
        if not many:
            return None
        listed = bool(self.model.children(many["path"]))
        click(many["label"])
        follow = self.random.choice(["space", "Down", "Right"] + ([] if listed else ["box", "box", "label"]))
        if follow in ("box", "label"):
            click(many[follow])
        else:
            xdotool("key", follow)
        change = self.toggles(many["path"], 1) if follow in ("box", "space") else None
        if not listed:
            self.await_first_listing(many, "label")
        return f"press label of 'Many', then {follow}", change

    # The disk and F5.
    @staticmethod
    def changeable(path, root_too=False):
        """A folder on the mirror that the disk changes may touch."""
        return (path[0].startswith("S:") and (root_too or len(path) > 1) and UNCHANGED not in path[1:] and
                os.path.isdir(linux_folder(path)))

    def walk_ended(self):
        """Whether the walk has ended, not only its figure: a walk whose
        total already reads final may still be going through empty folders
        (Many's thousands), and then its line says "counting…" (after a
        hold-back of 150 ms from the change that started it). Past that, a
        line without the word that reads as predicted is final."""
        time.sleep(max(0.3, self.f5_settled_at - time.monotonic()))
        return not self.expect()

    def change_disk(self):
        if self.changed_since_f5 or not self.walk_ended():
            return None
        kind = self.random.choice(["appears", "appears", "vanishes", "renamed", "files"])
        folders = sorted(p for p in self.model.ticked if self.changeable(p, root_too=kind == "appears"))
        if kind == "files":
            folders = [p for p in folders if self.model.ticked[p]] or folders
        if not folders:
            return None
        path = self.random.choice(folders)
        folder = linux_folder(path)
        self.created += 1
        if kind == "appears":
            fresh = folder / f"new{self.created}"
            fresh.mkdir()
            for index in range(self.random.randint(1, 3)):
                (fresh / f"f{index}.bin").write_bytes(b"\0" * self.random.randint(1, 5000))
            words = f"{fresh.name} appears in {path[-1]!r}"
        elif kind == "vanishes":
            if folder.is_symlink():
                folder.unlink()
            else:
                shutil.rmtree(folder)
            words = f"{path[-1]!r} vanishes"
        elif kind == "renamed":
            folder.rename(folder.with_name(f"renamed{self.created}"))
            words = f"{path[-1]!r} is renamed renamed{self.created}"
        else:
            words = self.change_files(path, folder)
        self.changed_since_f5 = True
        return f"the disk changes: {words}", None

    def change_files(self, path, folder):
        """One of the folder's files removed, or a file added to it: the
        words for the log."""
        files = sorted(entry for entry in folder.iterdir() if entry.is_file() and not entry.is_symlink())
        if files and self.random.random() < 0.5:
            gone = self.random.choice(files)
            gone.unlink()
            return f"{gone.name} is removed from {path[-1]!r}"
        (folder / f"added{self.created}.bin").write_bytes(b"\0" * self.random.randint(1, 5000))
        return f"added{self.created}.bin is added to {path[-1]!r}"

    def follow_disk(self):
        """A change made directly in a topmost ticked folder of T: (a file
        added or removed, a subfolder that appears, vanishes or is renamed),
        as another program makes it, and no F5: the program's watch must
        bring it. Directly in the folder, since Wine tells of a folder below
        a watched one only once it has been opened since the watch began."""
        if not self.walk_ended():
            return None
        topmost = self.model.topmost()
        folders = sorted(p for p in topmost if p[0].startswith("T:"))
        # Past the first 64 topmost folders, the rest wait for F5.
        if not folders or len(topmost) > WATCHED_FOLDERS:
            return None
        # Under focus, deeper folders likelier: only below an unticked
        # parent can that parent be renamed or deleted.
        path = (self.random.choices(folders, weights=[len(p) ** 2 for p in folders])[0] if self.focus
                else self.random.choice(folders))
        folder = linux_folder(path)
        subfolders = sorted(entry for entry in folder.iterdir() if entry.is_dir())
        others = [p for p in folders if p != path]
        kinds = ["appears", "files", "files"] + (["vanishes", "renamed"] if subfolders else [])
        # The folder itself renamed or deleted, or its parent deleted; a
        # subfolder moved into another ticked folder.
        rare = (["itself renamed", "itself deleted"] if len(path) > 1 else []) + \
            (["parent renamed", "parent deleted"] if len(path) > 2 else []) + \
            (["moved across"] if subfolders and others else [])
        kinds += rare * (3 if self.focus else 1)
        kind = self.random.choice(kinds)
        self.created += 1
        if kind in ("itself renamed", "itself deleted", "parent renamed", "parent deleted", "moved across"):
            return self.follow_move_or_delete(kind, path, folder, subfolders, others)
        gone = renamed_to = None
        if kind == "appears":
            fresh = folder / f"new{self.created}"
            fresh.mkdir()
            (fresh / "f.bin").write_bytes(b"\0" * self.random.randint(1, 5000))
            words = f"{fresh.name} appears in {path[-1]!r}"
        elif kind == "vanishes":
            child = self.random.choice(subfolders)
            shutil.rmtree(child)
            gone = path + (child.name,)
            words = f"{child.name!r} vanishes from {path[-1]!r}"
        elif kind == "renamed":
            child = self.random.choice(subfolders)
            renamed_to = f"renamed{self.created}"
            child.rename(folder / renamed_to)
            # A change inside it after: it must still be followed.
            (folder / renamed_to / f"w{self.created}.bin").write_bytes(b"\0" * self.random.randint(1, 5000))
            gone = path + (child.name,)
            words = f"{child.name!r} in {path[-1]!r} is renamed {renamed_to} and a file written into it"
        else:
            words = self.change_files(path, folder)
        _line, found = self.read()
        shown_open = any(entry["path"] == path and entry["state"] & 0x20 for entry in found)
        # A subfolder the tree knows that went has its folder listed again,
        # open or not.
        went = kind == "vanishes" and gone in self.model.ticked
        names = self.on_disk(path) if shown_open or went else None
        self.following = True
        return f"the disk changes, with no F5: {words}", lambda: self.model.follow(path, gone, names, renamed_to)

    def new_name(self, parent):
        """A name not in the folder: one letter at times, whose notices are
        the shortest."""
        for name in self.random.sample("XYZQ", 4) + [f"moved{self.created}"]:
            if not (parent / name).exists() and (self.random.random() < 0.4 or name.startswith("moved")):
                return name
        return f"moved{self.created}x"

    def follow_move_or_delete(self, kind, path, folder, subfolders, others):
        """A topmost ticked folder of T: renamed (a file then written into
        it) or deleted, its parent renamed (the same) or deleted, or one of
        its subfolders moved
        into another topmost ticked folder (a file then written into it);
        no F5 after any. The program follows each by the watches alone."""
        _line, found = self.read()
        open_paths = {entry["path"] for entry in found if entry["state"] & 0x20}
        if kind == "itself renamed":
            name = self.new_name(folder.parent)
            folder.rename(folder.parent / name)
            new = path[:-1] + (name,)
            (folder.parent / name / f"w{self.created}.bin").write_bytes(b"\0" * self.random.randint(1, 5000))
            self.following = True
            return (f"the disk changes, with no F5: the ticked {path[-1]!r} is renamed {name} and a file written "
                    f"into it", lambda: self.model.rename_topmost(path, new))
        if kind == "parent renamed":
            parent = path[:-1]
            above = linux_folder(parent)
            name = self.new_name(above.parent)
            above.rename(above.parent / name)
            new = parent[:-1] + (name,)
            # Written at once, before the program can have seen the rename.
            (above.parent / name / path[-1] / f"w{self.created}.bin").write_bytes(b"\0" * self.random.randint(1, 5000))
            self.following = True
            return (f"the disk changes, with no F5: {parent[-1]!r}, the parent of the ticked {path[-1]!r}, is renamed "
                    f"{name} and a file written into {path[-1]!r}", lambda: self.model.rename_above(parent, new))
        if kind in ("itself deleted", "parent deleted"):
            gone = path if kind == "itself deleted" else path[:-1]
            shutil.rmtree(linux_folder(gone))
            names = self.on_disk(gone[:-1])
            self.following = True
            return (f"the disk changes, with no F5: {'the ticked' if gone == path else 'the parent of the ticked'} "
                    f"{gone[-1]!r} is deleted", lambda: self.model.delete(gone, names))
        child = self.random.choice(subfolders)
        target = self.random.choice(others)
        into = linux_folder(target)
        name = self.new_name(into)
        child.rename(into / name)
        (into / name / f"w{self.created}.bin").write_bytes(b"\0" * self.random.randint(1, 5000))
        gone = path + (child.name,)
        went = gone in self.model.ticked
        names_from = self.on_disk(path) if path in open_paths or went else None
        names_into = self.on_disk(target) if target in open_paths else None

        def change():
            self.model.follow(path, gone, names_from)
            self.model.follow(target, None, names_into)

        self.following = True
        return (f"the disk changes, with no F5: {child.name!r} in {path[-1]!r} moves into {target[-1]!r} as {name} "
                f"and a file is written into it", change)

    def await_exact_figures(self):
        """Once a followed change's line reads as predicted: Ctrl+C until it
        copies each topmost folder's exact bytes, which the rounded line may
        not tell apart from the old. The reasons why not when time is up."""
        copied = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            expected = self.copy_expected()
            driver.clear_clipboard()
            xdotool("key", "ctrl+c")
            copied = driver.wait_for(lambda: driver.clipboard_lines() == expected, timeout=3) or driver.clipboard_lines()
            if copied is True:
                return []
        return [f"the change was not followed: Ctrl+C copied {copied!r}, expected {self.copy_expected()!r}"]

    @staticmethod
    def on_disk(folder):
        """The subfolders a listing of the folder shows now, or None when it
        cannot be listed (it is gone): the program then keeps its items."""
        linux = linux_folder(folder)
        if not linux.is_dir():
            return None
        return {entry.name for entry in linux.iterdir() if entry.is_dir()}

    def refresh(self):
        """F5 in the tree. What it lists again is every open folder whose
        ancestors are all open, parents first, and every drive, open or not
        (a closed drive listed before shows what it lists)."""
        _line, found = self.read()
        parents, paths = tree_of(found)
        open_items = set()
        for index, entry in enumerate(found):
            if entry["state"] & 0x20 and (parents[index] is None or parents[index] in open_items):
                open_items.add(index)
        open_items.update(index for index, parent in enumerate(parents) if parent is None)
        relisted = [tuple(paths[index]) for index in sorted(open_items)]
        xdotool("key", "F5")
        self.changed_since_f5 = False
        # A folder of thousands is listed for seconds under Wine, and the
        # listings of the others share the listing threads with it.
        settle = F5_SETTLE_MANY_SECONDS if any(path[-1] == UNCHANGED for path in relisted) else F5_SETTLE_SECONDS
        self.f5_settled_at = time.monotonic() + settle
        return "F5", lambda: self.model.refresh(relisted, self.on_disk)

    def fail_listing(self):
        """Listings of a folder the tree has listed start to fail; open
        ones are likelier, since F5 lists those again. Never the target of
        a folder link: Wine then leaves the link out of its folder's
        listing (it cannot tell the link leads to a folder), where Windows
        lists the link from its own entry."""
        if self.model.failing or not self.walk_ended():
            return None
        _line, found = self.read()
        open_paths = {entry["path"] for entry in found if entry["state"] & 0x20}
        targets = {Path(os.path.realpath(link)) for link in MIRROR_SOURCE.rglob("*") if link.is_symlink()}
        folders = sorted(p for p in self.model.ticked if self.model.children(p) and self.changeable(p) and
                         not linux_folder(p).is_symlink() and Path(os.path.realpath(linux_folder(p))) not in targets)
        if not folders:
            return None
        path = self.random.choices(folders, weights=[4 if p in open_paths else 1 for p in folders])[0]
        code = self.random.choice([errno.EIO, errno.EACCES])
        # Failing for every caller, the open fails in Wine's server too; for
        # the program alone, the server opens the folder and the program's
        # listing of it reads as "file not found".
        program_only = self.random.random() < 0.5
        self.mirror.fail("/" + "/".join(path[1:]), code, program_only=program_only)
        self.model.failing = path
        who = "the program's " if program_only else ""
        return f"{who}listings of {path[-1]!r} fail with {errno.errorcode[code]}", None

    def let_go(self):
        if not self.model.failing or not self.walk_ended():
            return None
        self.mirror.release()
        path, self.model.failing = self.model.failing, None
        return f"listings of {path[-1]!r} work again", None

    def copy(self):
        """Ctrl+C in the tree once the walk has ended: a line for each
        topmost ticked folder in the tree's order (its path, its bytes as
        last reckoned, the figure), then the status line. A difference is
        told with the step's other reasons."""
        if not self.walk_ended():
            return None
        topmost = set(self.model.topmost())
        expected = self.copy_expected()
        xdotool("key", "ctrl+c")
        copied = driver.wait_for(lambda: driver.clipboard_lines() == expected, timeout=10) or driver.clipboard_lines()
        if copied is not True:
            self.copy_failure = f"Ctrl+C copied {copied!r}, expected {expected!r}"
        return f"ctrl+c with {len(topmost)} folder(s) ticked", None

    def copy_expected(self):
        """What Ctrl+C copies by the model."""
        _line, found = self.read()
        topmost = set(self.model.topmost())
        status = self.model.status()
        expected = [f"{driver.windows_path(entry['path'])}\t{self.model.sizes[entry['path']]}\t"
                    f"{format_size(self.model.sizes[entry['path']])}" for entry in found if entry["path"] in topmost]
        return expected + [status]

    def pause(self):
        seconds = self.random.choice([0.2, 0.5, 1.0, 2.0])
        time.sleep(seconds)
        return f"pause {seconds} s", None

    def step(self):
        actions = [(lambda: self.press("box"), 5), (lambda: self.press("label"), 4),
                   (lambda: self.press("button"), 2), (self.double_click, 2), (self.burst, 1), (self.key, 4),
                   (self.right_press_menu, 2), (self.keyboard_menu, 1), (self.while_listing, 1), (self.pause, 1),
                   (self.change_disk, 3), (self.follow_disk, 20 if self.focus else 5), (self.refresh, 3),
                   (self.fail_listing, 2), (self.let_go, 1),
                   (self.copy, 2)]
        while True:
            action = self.random.choices([a for a, _ in actions], weights=[w for _, w in actions])[0]
            done = action()
            if done:
                words, change = done
                if change:
                    before = dict(self.model.ticked)
                    change()
                    self.marks_changed = self.marks_changed or before != self.model.ticked
                return words

    def fail(self, step, reasons):
        shot = None
        try:
            shot = screenshot(f"stress-seed{self.seed}-step{step}.png", window("quarvel")["rect"])
        except Exception as error:  # the screenshot is a help, never the verdict
            shot = f"(no screenshot: {error})"
        actions = "\n".join(f"  {i + 1}. {words}" for i, words in enumerate(self.log))
        # A folder of thousands can differ item by item: the first few tell.
        shown = reasons[:20] + ([f"... and {len(reasons) - 20} more"] if len(reasons) > 20 else [])
        reasons = "\n".join(f"  - {reason}" for reason in shown)
        return (f"seed {self.seed}, step {step} of {self.count}:\n{reasons}\nactions so far:\n{actions}\n"
                f"screenshot: {shot}\nreplay: scripts/stress --seed {self.seed} --actions {self.count}")

    def run(self):
        """None when every step held, else the report of the first that did not."""
        self.start()
        try:
            reasons = self.expect()
            if reasons:
                return self.fail(0, reasons)
            for step in range(1, self.count + 1):
                try:
                    self.log.append(self.step())
                    if self.verbose:
                        print(f"  {step}. {self.log[-1]}", flush=True)
                    reasons = self.expect()
                    if self.following and not reasons:
                        reasons = self.await_exact_figures()
                    self.following = False
                    if self.copy_failure:
                        reasons.append(self.copy_failure)
                        self.copy_failure = None
                except Exception as error:
                    reasons = [f"the window did not answer: {error}"]
                if self.process.poll() is not None:
                    reasons.append(f"the process ended with code {self.process.returncode}")
                if reasons:
                    return self.fail(step, reasons)
            if not self.marks_changed:
                return self.fail(self.count, ["no action changed any mark: the run showed nothing"])
            return None
        finally:
            self.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--actions", type=int, default=40)
    parser.add_argument("--minutes", type=float, default=0)
    parser.add_argument("--menu-commands", default="select,listed,none",
                        help="what to do in an open context menu (Display Folder is left out: it opens a window "
                             "of the shell over the tree)")
    parser.add_argument("--verbose", action="store_true", help="print each action as it is made")
    parser.add_argument("--focus", help="a drive (T:, say) whose items are picked likelier, with the followed "
                                        "changes of the disk made more often")
    options = parser.parse_args()
    commands = options.menu_commands.split(",")
    mirror = SlowDrive(MIRROR_SOURCE, MIRROR_MOUNT, FIXTURE / "control.json")
    mirror.start()
    try:
        return run_seeds(options, commands, mirror)
    finally:
        mirror.stop()


def run_seeds(options, commands, mirror):
    deadline = time.monotonic() + options.minutes * 60
    seed, seeds, actions = options.seed, 0, 0
    while True:
        report = Run(seed, options.actions, commands, mirror, options.verbose, options.focus).run()
        seeds += 1
        actions += options.actions
        if report:
            print(f"FAILED after {seeds} seed(s), {actions} action(s)\n{report}", flush=True)
            return 1
        print(f"seed {seed}: {options.actions} actions held", flush=True)
        seed += 1
        if time.monotonic() >= deadline:
            break
    print(f"{seeds} seed(s), {actions} action(s): every step held", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
