#!/usr/bin/python3
"""A raw IMAP server for the faults a real server does not make on request: refusals at any
step, silence, garbage, dropped connections. It listens on 127.0.0.1 only and speaks no TLS.

What it answers is given by the file --replies names: a JSON object from a step to the bytes of
the reply (a JSON text whose characters are the bytes, U+0000 to U+00FF), in which "{tag}"
stands for the tag of the command answered. The steps:
  greeting    on connection
  capability  CAPABILITY        starttls  STARTTLS          login     LOGIN or AUTHENTICATE
  select      SELECT            examine   EXAMINE           search    UID SEARCH
  items       UID FETCH without a body                      fetch     UID FETCH of a BODY[]
  store       UID STORE         noop      NOOP              logout    LOGOUT
  other       any other command
A step left out gets a well-behaved reply: an inbox of UIDVALIDITY 77 in which nothing is
found. After its bytes (or instead of them) a step may end in one of
  "@silent"  say nothing more (the connection stays open until the client leaves)
  "@close"   close the connection

It records, one JSON object a line, appended to the file named by --events:
  {"event": "command", "verb": HEX, "line": HEX}    every command line
  {"event": "closed", "by": HEX}                    the end of a connection: "client" or "server"
HEX is the hexadecimal of the bytes, so the reader needs no escapes.
It prints "PORT <port>" and READY on standard output once it listens on the port the system gave
it, and ends when standard input closes (the test that started it ended) or on SIGTERM.
"""

import argparse
import asyncio
import json
import os
import socket
import sys
import threading

DEFAULTS = {
    "greeting": "* OK hostile.test IMAP ready\r\n",
    "capability": "* CAPABILITY IMAP4rev1\r\n{tag} OK Capability done\r\n",
    "starttls": "{tag} NO STARTTLS is not offered here\r\n",
    "login": "{tag} OK Logged in\r\n",
    "select": "* 0 EXISTS\r\n* OK [UIDVALIDITY 77] UIDs valid\r\n{tag} OK [READ-WRITE] Done\r\n",
    "examine": "* 0 EXISTS\r\n* OK [UIDVALIDITY 77] UIDs valid\r\n{tag} OK [READ-ONLY] Done\r\n",
    "search": "* SEARCH\r\n{tag} OK Search done\r\n",
    "items": "{tag} OK Fetch done\r\n",
    "fetch": "{tag} NO No such mail\r\n",
    "store": "{tag} OK Store done\r\n",
    "noop": "{tag} OK Noop done\r\n",
    "logout": "* BYE Logging out\r\n{tag} OK Logout done\r\n@close",
    "other": "{tag} BAD Command unknown\r\n",
}

ACTIONS = ("@silent", "@close")

# A command line longer than this is no command; the connection ends.
LINE_LIMIT = 65536


class EventLog:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        open(path, "a", encoding="ascii").close()

    def write(self, event):
        line = json.dumps(event, ensure_ascii=True)
        with self.lock, open(self.path, "a", encoding="ascii") as out:
            out.write(line + "\n")
            out.flush()
            os.fsync(out.fileno())

    def closed(self, by):
        self.write({"event": "closed", "by": by.encode("ascii").hex()})


def step_of(words):
    verb = words[0].upper() if words else ""
    if verb == "UID" and len(words) > 1:
        sub = words[1].upper()
        if sub == "SEARCH":
            return "search"
        if sub == "FETCH":
            return "fetch" if b"BODY[" in b" ".join(w.encode("latin-1") for w in words).upper() \
                else "items"
        if sub == "STORE":
            return "store"
        return "other"
    return {"CAPABILITY": "capability", "STARTTLS": "starttls", "LOGIN": "login",
            "AUTHENTICATE": "login", "SELECT": "select", "EXAMINE": "examine", "NOOP": "noop",
            "LOGOUT": "logout"}.get(verb, "other")


class Connection:
    def __init__(self, reader, writer, replies, log):
        self.reader = reader
        self.writer = writer
        self.replies = replies
        self.log = log

    async def answer(self, step, tag):
        """Sends the reply of a step; False when the connection is over."""
        reply = self.replies.get(step, DEFAULTS[step])
        action = None
        for name in ACTIONS:
            if reply.endswith(name):
                reply, action = reply[:-len(name)], name
                break
        if reply:
            self.writer.write(reply.replace("{tag}", tag).encode("latin-1"))
            await self.writer.drain()
        if action == "@silent":
            # Keeps reading, so that a client that leaves is seen, but never answers.
            while await self.reader.read(65536):
                pass
            self.log.closed("client")
            return False
        if action == "@close":
            self.log.closed("server")
            self.writer.close()
            return False
        return True

    async def run(self):
        if not await self.answer("greeting", "*"):
            return
        while True:
            try:
                line = await self.reader.readuntil(b"\n")
            except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError):
                self.log.closed("client")
                return
            words = line.decode("latin-1").strip().split(" ")
            tag = words[0] if words else "*"
            step = step_of(words[1:])
            self.log.write({"event": "command",
                            "verb": (words[1] if len(words) > 1 else "").encode("latin-1").hex(),
                            "line": line.hex()})
            if not await self.answer(step, tag):
                return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", required=True)
    parser.add_argument("--replies", required=True)
    args = parser.parse_args()
    with open(args.replies, encoding="ascii") as source:
        replies = json.load(source)
    unknown = set(replies) - set(DEFAULTS)
    if unknown:
        sys.exit("unknown steps: " + ", ".join(sorted(unknown)))
    log = EventLog(args.events)

    async def serve(reader, writer):
        try:
            await Connection(reader, writer, replies, log).run()
        except ConnectionError:
            log.closed("client")
        finally:
            writer.close()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # Port 0: the system gives a port that nothing else holds, and it stays this server's.
    listener.bind(("127.0.0.1", 0))
    loop = asyncio.new_event_loop()
    loop.run_until_complete(asyncio.start_server(serve, sock=listener, limit=LINE_LIMIT))
    threading.Thread(target=loop.run_forever, daemon=True).start()
    print("PORT %d" % listener.getsockname()[1])
    print("READY", flush=True)
    # Standard input is a pipe from the test: when it closes, the test is gone.
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
