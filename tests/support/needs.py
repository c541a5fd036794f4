"""What a Python test needs from Debian, told by the package that holds it (tests/support/needs.txt).

require("/usr/bin/Xvfb", ...) returns when every need is here. Otherwise the test ends: under
tools/test (VARNEL_REQUIRE_ALL=1) and CI (CI set), which must run every test, as a failure (exit
status 1); elsewhere, a developer's own partial setup, as skipped (exit status 77, which ctest
counts as skipped for these tests), saying why.
"""

import glob
import os
import sys

NEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "needs.txt")
SKIPPED = 77


def package_of(need):
    with open(NEEDS, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and not words[0].startswith("#") and words[0] == need:
                return words[1]
    return None


def every_test_must_run():
    return os.environ.get("VARNEL_REQUIRE_ALL", "") not in ("", "0") or "CI" in os.environ


def require(*needs):
    for need in needs:
        if not glob.glob(need):
            package = package_of(need)
            why = (f"{need} is missing: it comes from Debian's {package}, which tools/setup "
                   "installs" if package else
                   f"{need} is missing, and tests/support/needs.txt names no package for it")
            if every_test_must_run():
                print("This test must run under tools/test and CI, and cannot: " + why)
                sys.exit(1)
            print("SKIPPED: " + why)
            sys.exit(SKIPPED)
