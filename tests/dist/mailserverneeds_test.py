#!/usr/bin/env python3
"""Every daemon that the mail servers of the tests run has its line in tests/support/needs.txt,
so that tools/check-packages checks its package: each service of the Postfix master.cf that
postfixserver.py writes, and each protocol and service of its Dovecot configuration, with the
processes Dovecot's master always starts (config, log, stats).

    mailserverneeds_test.py --top SOURCE_FOLDER

A service added to either configuration without its line fails here, naming it.
"""

import argparse
import os
import re
import sys

POSTFIX = "/usr/lib/postfix/sbin/"
DOVECOT = "/usr/lib/dovecot/"
# Started by Dovecot's master whatever its configuration says.
DOVECOT_ALWAYS = ("config", "log", "stats")


def block(text, start):
    """The text of the configuration file written from the f-string that begins after `start`."""
    begin = text.index(start)
    begin = text.index('"""', begin) + 3
    return text[begin:text.index('"""', begin)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", required=True)
    top = parser.parse_args().top
    with open(os.path.join(top, "tests", "support", "postfixserver.py"), encoding="utf-8") as f:
        script = f.read()
    with open(os.path.join(top, "tests", "support", "needs.txt"), encoding="utf-8") as f:
        listed = {line.split()[0] for line in f if line.strip() and not line.startswith("#")}

    wanted = {POSTFIX + "master"}
    master_cf = block(script, 'os.path.join(conf, "master.cf")')
    for line in master_cf.splitlines():
        fields = line.split()
        # A service line: name, type, private, unprivileged, chroot, wakeup, limit, command.
        if len(fields) >= 8 and not line[0].isspace():
            wanted.add(POSTFIX + fields[7])
    dovecot_conf = block(script, "write(conf, f")
    protocols = re.search(r"^protocols = (.*)$", dovecot_conf, re.M)
    if protocols is None:
        print("postfixserver.py's Dovecot configuration names no protocols")
        return 1
    names = set(protocols.group(1).split()) | set(DOVECOT_ALWAYS)
    names |= set(re.findall(r"^service (\S+) \{", dovecot_conf, re.M))
    wanted |= {DOVECOT + name for name in names}
    if len(wanted) < 10:
        print(f"too few daemons read from postfixserver.py: {sorted(wanted)}")
        return 1

    missing = sorted(wanted - listed)
    for path in missing:
        print(f"{path} runs in the mail tests and has no line in tests/support/needs.txt")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
