"""Fails when a test program links code of a layer it must test without.

Usage: check_links.py NM PROGRAM NAME...
No symbol that the program's own symbol table lists (nm) may name one of
the NAMEs: the tree's tests, say, link neither the dialog nor the status's
session.
"""
import subprocess
import sys


def main():
    nm, program, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    symbols = subprocess.run([nm, "-C", program], check=True, capture_output=True, text=True).stdout.splitlines()
    if not symbols:
        print(f"{program}: no symbols read")
        return 1
    found = {name: [line for line in symbols if name in line] for name in names}
    failed = False
    for name, lines in found.items():
        if lines:
            print(f"{program} links {name}: {lines[0].strip()} (and {len(lines) - 1} more)")
            failed = True
    if failed:
        return 1
    print(f"{program}: {len(symbols)} symbols, none of {', '.join(names)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
