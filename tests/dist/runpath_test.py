#!/usr/bin/env python3
"""Checks that no program or module built here looks for libraries in the current folder.

    runpath_test.py BINARY...

The loader reads an empty or relative entry of a run path from the folder the program was
started in, so a program started in a folder of received files would load a library planted
there. Every entry must be a whole path or begin with $ORIGIN.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import needs  # noqa: E402


def run_path(binary):
    dynamic = subprocess.run(["readelf", "-d", binary], check=True, capture_output=True,
                             text=True).stdout
    found = re.search(r"\((?:RUNPATH|RPATH)\).*\[(.*)\]", dynamic)
    return found.group(1) if found else None


def main():
    needs.require("/usr/bin/readelf")
    faults = []
    for binary in sys.argv[1:]:
        path = run_path(binary)
        if path is None:
            continue
        for entry in path.split(":"):
            if not (entry.startswith("/") or entry.startswith("$ORIGIN")):
                faults.append(f"{binary}: run path \"{path}\" has the entry \"{entry}\"")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
