#!/usr/bin/env python3
"""Random user input on the real quarvel.exe, checked after every step.

A seeded sequence of real X input (presses on boxes, labels and buttons,
double-clicks, bursts of clicks, Space, keyboard expansion, context menus by
mouse and by Shift+F10, pauses) on fixture drives of its own. After each
action, once the status line has stood still past a timer period, the tree
and the status line are read from outside the process and held to the marks'
rules and to a total reckoned natively on Linux from the folders the drive
letters map to.

Run by scripts/stress (and, for one short sequence, by make test), which
prepares the prefix, the fixture and the display:

    stress.py [--seed S] [--actions N] [--minutes M]

With --minutes, seeds S, S+1, ... run one after another until the time is up.
A failure prints the seed, the step and the actions so far; the same seed and
action count replay it.
"""
import argparse
import os
import random
import re
import sys
import time
from fractions import Fraction
from pathlib import Path

import driver
from driver import click, probe, screenshot, status, window, xdotool

# The folder each drive letter of the stress prefix maps to.
DOSDEVICES = driver.PREFIX / "dosdevices"

STATUS = re.compile(r"^(\d+) selected folder\(s\)   (.*)$")


def format_size(total):
    """The status line's figure for a byte count, rounded as the program
    rounds: the count taken as a double, an exact half going up."""
    if total == 0:
        return ""
    shift, unit = (30, "GB") if total >= 1 << 30 else (20, "MB") if total >= 1 << 20 else (10, "KB")
    value = Fraction(float(total)) / (1 << shift)
    hundredths = int(value * 100 + Fraction(1, 2))
    return f"{hundredths // 100}.{hundredths % 100:02d} {unit}"


def linux_folder(texts):
    """The Linux folder behind an item reached by these texts from the top."""
    letter = texts[0][0].lower()
    folder = Path(os.path.realpath(DOSDEVICES / f"{letter}:"))
    return folder.joinpath(*texts[1:])


def reckon(folder):
    """Bytes below a folder by the walk's rules: every file's data length,
    no folder link followed (the folder itself may be one)."""
    total = 0
    for root, _dirs, files in os.walk(folder):
        for name in files:
            try:
                info = os.stat(os.path.join(root, name))
            except OSError:
                continue  # a dangling link: Wine does not list it
            if os.path.isfile(os.path.join(root, name)):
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


def problems(items, line):
    """Every way the tree and the status line disagree with the rules."""
    found = []
    parents, paths = tree_of(items)
    children = {i: [] for i in range(len(items))}
    for index, parent in enumerate(parents):
        if parent is not None:
            children[parent].append(index)

    def below(index):
        for child in children[index]:
            yield child
            yield from below(child)

    names = ["\\".join(path) for path in paths]
    for index, entry in enumerate(items):
        name = names[index]
        if ticked(entry):
            for descendant in below(index):
                if not ticked(items[descendant]):
                    found.append(f"{name} is ticked but {names[descendant]} below it is not")
        any_ticked_below = any(ticked(items[d]) for d in below(index))
        if bold(entry) != (ticked(entry) or any_ticked_below):
            found.append(f"{name} is {'bold' if bold(entry) else 'not bold'} but "
                         f"{'is' if ticked(entry) else 'is not'} ticked and has "
                         f"{'a' if any_ticked_below else 'no'} ticked item below it")
        if children[index] and all(ticked(items[c]) for c in children[index]) and not ticked(entry):
            found.append(f"every child of {name} is ticked, but it is not")

    topmost = [i for i, entry in enumerate(items)
               if ticked(entry) and (parents[i] is None or not any_ticked_above(items, parents, i))]
    match = STATUS.match(line or "")
    if not match:
        found.append(f"the status line reads {line!r}")
        return found
    count, figure = int(match.group(1)), match.group(2)
    if count != len(topmost):
        found.append(f"the status line counts {count} folders, the tree shows {len(topmost)} topmost ticks")
    expected = format_size(sum(reckon(linux_folder(paths[i])) for i in topmost))
    if figure != expected:
        found.append(f"the status line shows {figure!r}, the ticked folders hold {expected!r}: "
                     + ", ".join(names[i] for i in topmost))
    return found


def any_ticked_above(items, parents, index):
    parent = parents[index]
    while parent is not None:
        if ticked(items[parent]):
            return True
        parent = parents[parent]
    return False


class Run:
    """One started quarvel.exe and one seeded sequence of actions on it."""

    def __init__(self, seed, actions, menu_commands):
        self.seed, self.count, self.random = seed, actions, random.Random(seed)
        self.log = []
        self.menu_commands = menu_commands

    def start(self):
        self.process = driver.start_quarvel()
        self.main = driver.wait_for(lambda: window("quarvel"), timeout=30, step=0.1)
        if not self.main:
            raise AssertionError("the window quarvel did not appear")
        self.settle()

    def stop(self):
        if self.process.poll() is None:
            probe("post", "quarvel", "0x0010", "0")  # WM_CLOSE
            try:
                self.process.wait(timeout=20)
            except Exception:
                self.process.kill()

    def settle(self, timeout=60.0):
        """Waits until the status line has stood still past a timer period
        (800 ms), so the walk has ended and the line shows its total."""
        deadline = time.monotonic() + timeout
        last, since = status(), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.3)
            now = status()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= 1.2:
                return last
        raise AssertionError(f"the status line never stood still (last {last!r})")

    @staticmethod
    def reckonable(path):
        """C: is Wine's own prefix, whose files Wine shows otherwise than
        Linux does (its libraries, its links): the check leaves it alone."""
        return not path[0].startswith("C:")

    def targets(self, part):
        found = driver.items()
        _parents, paths = tree_of(found)
        return [entry for entry, path in zip(found, paths) if entry["shown"] and entry[part] and self.reckonable(path)]

    def caret_reckonable(self):
        found = driver.items()
        _parents, paths = tree_of(found)
        return any(entry["state"] & 0x2 and self.reckonable(path) for entry, path in zip(found, paths))

    def pick(self, part):
        candidates = self.targets(part)
        return self.random.choice(candidates) if candidates else None

    def close_menu(self):
        for _ in range(3):
            code, out = probe("menu")
            if "menu=1" not in out:
                return
            xdotool("key", "Escape")
            time.sleep(0.3)

    def choose_from_menu(self):
        time.sleep(0.6)
        command = self.random.choice(self.menu_commands)
        keys = {"select": ["Down", "Down", "Return"],  # the select or deselect entry
                "listed": ["Down", "Down", "Down", "Return"],  # a listed folder, which does nothing
                "none": ["Escape"]}[command]
        xdotool("key", *keys)
        time.sleep(0.3)
        self.close_menu()
        return command

    # Each action returns the words that name it in the log.
    def press(self, part):
        entry = self.pick(part)
        if not entry:
            return None
        click(entry[part])
        return f"press {part} of {entry['text']!r}"

    def double_click(self):
        part = self.random.choice(["box", "label", "button"])
        entry = self.pick(part)
        if not entry:
            return None
        xdotool("mousemove", *entry[part])
        time.sleep(0.1)
        xdotool("click", "--repeat", "2", "--delay", "60", "1")
        return f"double-click {part} of {entry['text']!r}"

    def burst(self):
        entry = self.pick("box")
        if not entry:
            return None
        clicks, delay = self.random.randint(3, 6), self.random.choice([20, 60, 120, 250])
        xdotool("mousemove", *entry["box"])
        time.sleep(0.1)
        xdotool("click", "--repeat", clicks, "--delay", delay, "1")
        return f"{clicks} clicks {delay} ms apart on the box of {entry['text']!r}"

    def key(self):
        name = self.random.choice(["space", "space", "Down", "Up", "Right", "Left", "KP_Add", "KP_Subtract",
                                   "KP_Multiply"])
        if not self.caret_reckonable():
            return None
        xdotool("key", name)
        return f"key {name}"

    def right_press_menu(self):
        entry = self.pick("label")
        if not entry:
            return None
        click(entry["label"], button=3)
        return f"right press on {entry['text']!r}, then {self.choose_from_menu()}"

    def keyboard_menu(self):
        if not self.caret_reckonable():
            return None
        xdotool("key", "shift+F10")
        return f"shift+F10, then {self.choose_from_menu()}"

    def pause(self):
        seconds = self.random.choice([0.2, 0.5, 1.0, 2.0])
        time.sleep(seconds)
        return f"pause {seconds} s"

    def step(self):
        actions = [(lambda: self.press("box"), 5), (lambda: self.press("label"), 4),
                   (lambda: self.press("button"), 2), (self.double_click, 2), (self.burst, 1), (self.key, 4),
                   (self.right_press_menu, 2), (self.keyboard_menu, 1), (self.pause, 1)]
        while True:
            action = self.random.choices([a for a, _ in actions], weights=[w for _, w in actions])[0]
            words = action()
            if words:
                return words

    def fail(self, step, reasons):
        shot = None
        try:
            shot = screenshot(f"stress-seed{self.seed}-step{step}.png", window("quarvel")["rect"])
        except Exception as error:  # the screenshot is a help, never the verdict
            shot = f"(no screenshot: {error})"
        actions = "\n".join(f"  {i + 1}. {words}" for i, words in enumerate(self.log))
        reasons = "\n".join(f"  - {reason}" for reason in reasons)
        return (f"seed {self.seed}, step {step} of {self.count}:\n{reasons}\nactions so far:\n{actions}\n"
                f"screenshot: {shot}\nreplay: scripts/stress --seed {self.seed} --actions {self.count}")

    def run(self):
        """None when every step held, else the report of the first that did not."""
        self.start()
        try:
            for step in range(1, self.count + 1):
                self.log.append(self.step())
                try:
                    line = self.settle()
                    reasons = problems(driver.items(), line)
                except Exception as error:
                    reasons = [f"the window did not answer: {error}"]
                if self.process.poll() is not None:
                    reasons.append(f"the process ended with code {self.process.returncode}")
                if reasons:
                    return self.fail(step, reasons)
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
    options = parser.parse_args()
    commands = options.menu_commands.split(",")
    deadline = time.monotonic() + options.minutes * 60
    seed, seeds, actions = options.seed, 0, 0
    while True:
        report = Run(seed, options.actions, commands).run()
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
