"""Fails when the program's folders include against their layering.

Usage: check_includes.py SOURCE_ROOT

Each folder may include only the folders listed for it (and itself); the
control's header may reach nothing of the size but the walk's per-entry
rule, nor the session or the status line; and no file includes itself back
through the files it includes.
"""
import pathlib
import re
import sys

from circles import circles

# Folder -> the folders it may include. Order is bottom-up.
ALLOWED = {
    "framework": {"framework"},
    "size/walk": {"framework", "size/walk"},
    "size/ntfs": {"framework", "size/ntfs", "size/walk"},
    "size/watch": {"framework", "size/watch"},
    "size/engine": {"framework", "size/walk", "size/ntfs", "size/watch", "size/engine"},
    "status": {"framework", "res", "size/walk", "size/engine", "status"},
    "tree/listing": {"framework", "size/walk", "tree/listing"},
    "tree/rules": {"framework", "tree/listing", "tree/rules"},
    "tree/control": {"framework", "res", "tree/listing", "tree/rules", "tree/control"},
    "app": {"framework", "res", "status", "tree/control", "tree/listing", "tree/rules", "app"},
}
# What the listing threads share with the walk: the rule each entry is
# judged by, and nothing else of the size.
SHARED_WALK_RULE = {"size/walk/WalkStep.h", "size/walk/WalkRule.h"}
CONTROL_HEADER = "tree/control/FolderTreeCtrl.h"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    for folder in sorted(ALLOWED, key=len, reverse=True):
        if path.startswith(folder + "/"):
            return folder
    return None


def main():
    root = pathlib.Path(sys.argv[1])
    includes = {}
    for folder in ALLOWED:
        for file in (root / folder).glob("*"):
            if file.suffix in (".h", ".cpp"):
                relative = file.relative_to(root).as_posix()
                # A name without a folder is beside the file.
                includes[relative] = [name if "/" in name else f"{folder}/{name}"
                                      for name in INCLUDE.findall(file.read_text(encoding="utf-8"))]
    problems = []
    for file, names in sorted(includes.items()):
        own = folder_of(file)
        for name in names:
            target = folder_of(name) or name.split("/")[0]
            if target not in ALLOWED[own]:
                problems.append(f"{file} includes {name}: {own}/ may not include {target}/")
            elif own.startswith("tree/") and target.startswith("size/") and name not in SHARED_WALK_RULE:
                problems.append(f"{file} includes {name}: the tree shares only the walk's rule")

    # Everything the control's header brings in with it.
    reached, pending = set(), [CONTROL_HEADER]
    while pending:
        header = pending.pop()
        for name in includes.get(header, []):
            if name not in reached:
                reached.add(name)
                pending.append(name)
    for name in sorted(reached):
        if (name.startswith("size/") and name not in SHARED_WALK_RULE) or name.startswith("status/"):
            problems.append(f"{CONTROL_HEADER} brings in {name}")

    # No circle of includes.
    for circle in circles(includes):
        problems.append("include circle: " + " -> ".join(circle))

    print(f"{len(includes)} files read, {sum(len(v) for v in includes.values())} includes")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
