#!/usr/bin/python3
# An engine that names itself and then never answers uci, deaf to SIGTERM and to the end of its
# input: only SIGKILL ends it.
import signal
import time

signal.signal(signal.SIGTERM, signal.SIG_IGN)
print("id name Silent", flush=True)
while True:
    time.sleep(60)
