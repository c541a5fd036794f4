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

With --mailbox FILE the steps left out answer from an inbox instead: a JSON object
  {"uidvalidity": 77, "mails": [{"uid": 5, "bytes": TEXT, "seen": false}, ...],
   "filler": {"first": 1, "count": 30000, "bytes": TEXT}}
(TEXT as above; "filler" adds that many copies of one mail at the UIDs from "first" on, for an
inbox of many thousand mails). The file is read anew at each connection, so that a test can
renumber the inbox between two sessions. SELECT and EXAMINE tell its size, UIDVALIDITY and
UIDNEXT; UID SEARCH finds the mails by UNDELETED, FROM and SUBJECT (the header's text holds the
string, in any ASCII case), SINCE (the Date header's day), UID sets and sets of message numbers; UID FETCH gives UID,
FLAGS and RFC822.SIZE, or BODY[]; UID STORE sets and clears \Seen for the length of the
connection.

It records, one JSON object a line, appended to the file named by --events:
  {"event": "command", "verb": HEX, "line": HEX}    every command line
  {"event": "closed", "by": HEX}                    the end of a connection: "client" or "server"
HEX is the hexadecimal of the bytes, so the reader needs no escapes.
It prints "PORT <port>" and READY on standard output once it listens on the port the system gave
it, and ends when standard input closes (the test that started it ended) or on SIGTERM.
"""

import argparse
import asyncio
import datetime
import email.utils
import json
import re

import hostileserver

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


class Mailbox:
    """An inbox read from the --mailbox file for one connection."""

    def __init__(self, path):
        with open(path, encoding="ascii") as source:
            data = json.load(source)
        self.uidvalidity = data.get("uidvalidity", 77)
        self.mails = {}
        filler = data.get("filler")
        if filler:
            for uid in range(filler["first"], filler["first"] + filler["count"]):
                self.mails[uid] = {"bytes": filler["bytes"], "seen": True}
        for mail in data.get("mails", []):
            self.mails[mail["uid"]] = {"bytes": mail["bytes"], "seen": mail.get("seen", False)}
        self.uids = sorted(self.mails)
        self.headers = {}

    def header(self, uid, name):
        key = (uid, name)
        if key not in self.headers:
            text = self.mails[uid]["bytes"]
            head = re.split(r"\r?\n\r?\n", text, maxsplit=1)[0]
            unfolded = re.sub(r"\r?\n[ \t]", " ", head)
            value = ""
            for line in unfolded.splitlines():
                if line.lower().startswith(name.lower() + ":"):
                    value = line[len(name) + 1:].strip()
                    break
            self.headers[key] = value
        return self.headers[key]

    def opened(self, tag, mode):
        nextuid = (self.uids[-1] + 1) if self.uids else 1
        return ("* %d EXISTS\r\n* OK [UIDVALIDITY %d] UIDs valid\r\n* OK [UIDNEXT %d] Next\r\n"
                "%s OK [%s] Done\r\n" % (len(self.uids), self.uidvalidity, nextuid, tag, mode))

    def uid_set(self, text):
        last = self.uids[-1] if self.uids else 0
        chosen = set()
        for part in text.split(","):
            ends = part.split(":")
            numbers = [last if end == "*" else int(end) for end in ends]
            low, high = min(numbers), max(numbers)
            chosen.update(uid for uid in self.uids if low <= uid <= high)
        return chosen

    def numbered(self, text):
        """The UIDs of the mails of a set of message numbers."""
        count = len(self.uids)
        chosen = set()
        for part in text.split(","):
            ends = [count if end == "*" else int(end) for end in part.split(":")]
            low, high = max(min(ends), 1), min(max(ends), count)
            chosen.update(self.uids[low - 1:high])
        return chosen

    def search(self, line, tag):
        words = re.findall(r'"(?:[^"\\]|\\.)*"|\S+', line)[3:]
        found = set(self.uids)
        i = 0
        while i < len(words):
            word = words[i].upper()
            argument = words[i + 1] if i + 1 < len(words) else ""
            if argument.startswith('"'):
                argument = re.sub(r"\\(.)", r"\1", argument[1:-1])
            if word in ("FROM", "SUBJECT"):
                found = {uid for uid in found
                         if argument.lower() in self.header(uid, word.lower()).lower()}
                i += 2
            elif word == "SINCE":
                day = datetime.datetime.strptime(argument, "%d-%b-%Y").date()

                def written(uid):
                    parsed = email.utils.parsedate_to_datetime(self.header(uid, "date"))
                    return parsed.date() if parsed else datetime.date.min
                found = {uid for uid in found if written(uid) >= day}
                i += 2
            elif word == "UID":
                found &= self.uid_set(argument)
                i += 2
            elif re.fullmatch(r"[0-9*:,]+", word):
                found &= self.numbered(word)
                i += 1
            else:
                i += 1
        return "* SEARCH%s\r\n%s OK Search done\r\n" % (
            "".join(" %d" % uid for uid in sorted(found)), tag)

    def fetch(self, line, tag):
        words = line.split(" ")
        chosen = self.uid_set(words[3])
        body = "BODY[" in line.upper()
        out = ""
        for uid in sorted(chosen):
            mail = self.mails[uid]
            number = self.uids.index(uid) + 1
            if body:
                out += "* %d FETCH (UID %d BODY[] {%d}\r\n%s)\r\n" % (
                    number, uid, len(mail["bytes"]), mail["bytes"])
            else:
                out += "* %d FETCH (UID %d FLAGS (%s) RFC822.SIZE %d)\r\n" % (
                    number, uid, "\\Seen" if mail["seen"] else "", len(mail["bytes"]))
        return out + "%s OK Fetch done\r\n" % tag

    def store(self, line, tag):
        words = line.split(" ")
        for uid in self.uid_set(words[3]):
            self.mails[uid]["seen"] = words[4].startswith("+")
        return "%s OK Store done\r\n" % tag

    def answer(self, step, line, tag):
        """The reply of the inbox to a step it answers, or None."""
        if step == "select":
            return self.opened(tag, "READ-WRITE")
        if step == "examine":
            return self.opened(tag, "READ-ONLY")
        if step == "search":
            return self.search(line, tag)
        if step in ("items", "fetch"):
            return self.fetch(line, tag)
        if step == "store":
            return self.store(line, tag)
        return None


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


class Connection(hostileserver.Connection):
    def __init__(self, reader, writer, replies, log, mailbox):
        super().__init__(reader, writer, log, ACTIONS)
        self.replies = replies
        self.mailbox = Mailbox(mailbox) if mailbox else None

    async def answer(self, step, tag, line=""):
        """Sends the reply of a step; False when the connection is over."""
        reply = self.replies.get(step)
        if reply is None and self.mailbox:
            reply = self.mailbox.answer(step, line.rstrip("\r\n"), tag)
        if reply is None:
            reply = DEFAULTS[step]
        return await self.send(reply, tag)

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
            self.log.command((words[1] if len(words) > 1 else "").encode("latin-1"), line)
            if not await self.answer(step, tag, line.decode("latin-1")):
                return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", required=True)
    parser.add_argument("--replies", required=True)
    parser.add_argument("--mailbox")
    args = parser.parse_args()
    with open(args.replies, encoding="ascii") as source:
        replies = json.load(source)
    hostileserver.check_steps(replies, DEFAULTS)
    log = hostileserver.EventLog(args.events)
    hostileserver.serve(
        lambda reader, writer: Connection(reader, writer, replies, log, args.mailbox).run(), log,
        LINE_LIMIT)


if __name__ == "__main__":
    main()
