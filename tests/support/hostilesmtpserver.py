#!/usr/bin/python3
"""A raw SMTP server for the faults a well-behaved server library cannot make: malformed and
garbage replies, refusals at any step, silence, dropped connections. It listens on 127.0.0.1
only and speaks no TLS.

What it answers is given by --replies, a JSON object from a step to the bytes of the reply
(a JSON text whose characters are the bytes, U+0000 to U+00FF). The steps:
  greeting  on connection
  ehlo      EHLO          helo  HELO          mail  MAIL FROM     rcpt  RCPT TO
  data      DATA          body  the "." that ends the data        quit  QUIT
  other     any other command
A step left out gets a well-behaved reply. After its bytes (or instead of them) a step may end
in one of
  "@silent"  say nothing more (the connection stays open until the client leaves)
  "@close"   close the connection
  "@reset"   reset the connection (RST)
--drop-after N resets the connection once N bytes of the data have arrived, before the ".";
--receive-buffer N makes the server's receive buffer small, so that a client cannot hand over
much of its data before the server has read it.

It records, one JSON object a line, appended to the file named by --events:
  {"event": "command", "verb": HEX, "line": HEX}    every command line
  {"event": "message", "data": HEX}                 the data of a mail, dot-stuffing removed
  {"event": "closed", "by": HEX}                    the end of a connection: "client" or "server"
HEX is the hexadecimal of the bytes, so the reader needs no escapes.
It prints "PORT <port>" and READY on standard output once it listens on the port the system gave
it, and ends when standard input closes (the test that started it ended) or on SIGTERM.
"""

import argparse
import asyncio
import json

import hostileserver

DEFAULTS = {
    "greeting": "220 hostile.test ESMTP\r\n",
    "ehlo": "250-hostile.test\r\n250-8BITMIME\r\n250 ENHANCEDSTATUSCODES\r\n",
    "helo": "250 hostile.test\r\n",
    "mail": "250 2.1.0 Ok\r\n",
    "rcpt": "250 2.1.5 Ok\r\n",
    "data": "354 End data with <CR><LF>.<CR><LF>\r\n",
    "body": "250 2.0.0 Ok: queued\r\n",
    "quit": "221 2.0.0 Bye\r\n",
    "other": "502 5.5.2 Error: command not recognized\r\n",
}

ACTIONS = ("@silent", "@close", "@reset")

VERBS = {"EHLO": "ehlo", "HELO": "helo", "MAIL": "mail", "RCPT": "rcpt", "DATA": "data",
         "QUIT": "quit"}

# A command line longer than this is no command; the connection ends.
LINE_LIMIT = 4096


class Connection(hostileserver.Connection):
    def __init__(self, reader, writer, replies, drop_after, log):
        super().__init__(reader, writer, log, ACTIONS)
        self.replies = replies
        self.drop_after = drop_after

    async def answer(self, step):
        """Sends the reply of a step; False when the connection is over."""
        return await self.send(self.replies.get(step, DEFAULTS[step]))

    async def read_data(self):
        """The data up to the line of one point, or None when the connection ended first."""
        data = bytearray()
        while not data.endswith(b"\r\n.\r\n") and data != b".\r\n":
            chunk = await self.reader.read(65536)
            if not chunk:
                return None
            data += chunk
            if self.drop_after is not None and len(data) >= self.drop_after:
                self.log.closed("server")
                self.reset()
                return None
        body = bytes(data[:-3])
        lines = body.split(b"\r\n")
        return b"\r\n".join(line[1:] if line.startswith(b".") else line for line in lines)

    async def run(self):
        if not await self.answer("greeting"):
            return
        while True:
            try:
                line = await self.reader.readuntil(b"\n")
            except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError):
                self.log.closed("client")
                return
            verb = line.split(b" ", 1)[0].strip().upper()[:10]
            self.log.command(verb, line)
            verb = verb.decode("ascii", "replace")
            step = VERBS.get(verb, "other")
            if not await self.answer(step):
                return
            if step == "quit":
                self.log.closed("server")
                self.writer.close()
                return
            if step == "data" and self.replies.get("data", DEFAULTS["data"]).startswith("354"):
                data = await self.read_data()
                if data is None:
                    if self.drop_after is None:
                        self.log.closed("client")
                    return
                self.log.write({"event": "message", "data": data.hex()})
                if not await self.answer("body"):
                    return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", required=True)
    parser.add_argument("--replies", default="{}")
    parser.add_argument("--drop-after", type=int)
    parser.add_argument("--receive-buffer", type=int)
    args = parser.parse_args()
    replies = json.loads(args.replies)
    hostileserver.check_steps(replies, DEFAULTS)
    log = hostileserver.EventLog(args.events)
    hostileserver.serve(
        lambda reader, writer: Connection(reader, writer, replies, args.drop_after, log).run(),
        log, LINE_LIMIT, args.receive_buffer)


if __name__ == "__main__":
    main()
