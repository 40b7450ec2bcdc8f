"""Fails when the control's files call in a circle.

Usage: check_control_calls.py SOURCE_ROOT

The control's members are defined in its facet files (FolderTreeCtrl.*.cpp).
A file calls another when it names a member that the other defines; the
arrows must run one way. The message map's file only names the handlers.
"""
import collections
import pathlib
import re
import sys

from circles import circles


def main():
    root = pathlib.Path(sys.argv[1]) / "tree" / "control"
    texts, defined_in, nested = {}, {}, set()
    for file in sorted(root.glob("FolderTreeCtrl.*.cpp")):
        text = re.sub(r"//[^\n]*", "", file.read_text(encoding="utf-8"))
        texts[file.name] = text
        for name in re.findall(r"CFolderTreeCtrl::(~?\w+)\s*\(", text):
            defined_in.setdefault(name, file.name)
        # A nested class counts as used wherever its name is.
        for name in re.findall(r"CFolderTreeCtrl::(\w+)::\1\s*\(", text):
            nested.add(name)
            defined_in.setdefault(name, file.name)
    calls = collections.defaultdict(set)
    for file, text in texts.items():
        for name, owner in defined_in.items():
            use = r"\b" + name + r"\b" if name in nested else r"(?<![:\w~])" + name + r"\s*[({]"
            if owner != file and re.search(use, text):
                calls[file].add(owner)
    if len(texts) < 2 or not calls:
        print("no facet files or no calls found")
        return 1
    for file in sorted(calls):
        print(f"{file} -> {', '.join(sorted(calls[file]))}")

    found = circles(calls)
    for circle in found:
        print("circle: " + " -> ".join(circle))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
