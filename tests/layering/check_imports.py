"""Fails when a program that must run without a window imports window code.

Usage: check_imports.py OBJDUMP PROGRAM...
Each program's import table, as objdump reads it, may name neither user32
nor comctl32 (nor gdi32, which draws for them).
"""
import re
import subprocess
import sys

WINDOW_LIBRARIES = {"user32.dll", "comctl32.dll", "gdi32.dll"}


def imported_libraries(objdump, program):
    table = subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout
    return {name.lower() for name in re.findall(r"DLL Name:\s*(\S+)", table)}


def main():
    objdump, programs = sys.argv[1], sys.argv[2:]
    failed = False
    for program in programs:
        libraries = imported_libraries(objdump, program)
        if not libraries:
            print(f"{program}: no import table read")
            failed = True
            continue
        window = sorted(libraries & WINDOW_LIBRARIES)
        print(f"{program}: imports {', '.join(sorted(libraries))}")
        if window:
            print(f"  window code imported: {', '.join(window)}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
