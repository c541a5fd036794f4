#!/usr/bin/python3
# An engine that answers uci with one line that never ends.
import sys

chunk = "x" * 65536
while True:
    sys.stdout.write(chunk)
    sys.stdout.flush()
