#!/usr/bin/env python3
"""tools/check-packages fails, naming the package, when tools/setup's list lacks one that the
tests use, when a file of the needs list is missing, and when dpkg -S gives a file to another
package than the needs list says.

    checkpackages_test.py --top SOURCE_FOLDER

Each case runs the check on a copy of tools/setup or of tests/support/needs.txt with one thing
changed; whatever this machine has installed, the check must fail and name the package.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile


def run_check(top, setup=None, needs=None):
    command = [os.path.join(top, "tools", "check-packages")]
    if setup is not None:
        command += ["--setup", setup]
    if needs is not None:
        command += ["--needs", needs]
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stderr


def without_package(setup_text, package):
    """The setup script with `package` taken off its packages=(...) list."""
    head, rest = setup_text.split("\npackages=(", 1)
    listed, tail = rest.split("\n)", 1)
    changed, count = re.subn(r"(?<![\w.+-])" + re.escape(package) + r"(?![\w.+-])", "", listed)
    if count != 1:
        raise AssertionError(f"tools/setup's list names {package} {count} times")
    return head + "\npackages=(" + changed + "\n)" + tail


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", required=True)
    options = parser.parse_args()
    top = options.top
    with open(os.path.join(top, "tools", "setup"), encoding="utf-8") as f:
        setup_text = f.read()
    with open(os.path.join(top, "tests", "support", "needs.txt"), encoding="utf-8") as f:
        needs_text = f.read()

    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        # A package taken off the list: the check names it, whether the machine has it
        # installed (dpkg -S finds its file) or not (the file is missing).
        for package in ("dovecot-imapd", "python3-aiosmtpd", "libclang-rt-14-dev", "xdotool",
                        "postfix"):
            setup = os.path.join(scratch, "setup-without-" + package)
            with open(setup, "w", encoding="utf-8") as f:
                f.write(without_package(setup_text, package))
            status, said = run_check(top, setup=setup)
            expected = f"Debian's {package}, which tools/setup's package list does not name"
            if status != 1 or expected not in said:
                faults.append(f"without {package} on the list: status {status}, said:\n{said}")

        # A file the list's packages do not bring: told missing, with its package.
        needs = os.path.join(scratch, "needs-missing")
        with open(needs, "w", encoding="utf-8") as f:
            f.write(needs_text + "/usr/lib/dovecot/no-such-service dovecot-imapd\n")
        status, said = run_check(top, needs=needs)
        expected = ("/usr/lib/dovecot/no-such-service is missing: it comes from Debian's "
                    "dovecot-imapd")
        if status != 1 or expected not in said:
            faults.append(f"with a missing file: status {status}, said:\n{said}")

        # A file said to come from the wrong package: dpkg -S is believed, and named.
        needs = os.path.join(scratch, "needs-wrong-owner")
        with open(needs, "w", encoding="utf-8") as f:
            f.write(needs_text + "/usr/bin/dpkg-deb cmake\n")
        status, said = run_check(top, needs=needs)
        expected = "/usr/bin/dpkg-deb belongs to Debian's dpkg, not to cmake"
        if status != 1 or expected not in said:
            faults.append(f"with the wrong package: status {status}, said:\n{said}")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
