"""What the hostile test servers (hostilesmtpserver.py, hostileimapserver.py) share: the log of
events, a connection that sends a reply and acts on the ending a test put after it, the check of
the steps a test names, and serving on 127.0.0.1 at the port the system gives.

The log is one JSON object a line, appended to its file, each written and synced whole so that
the test reads complete lines while the server runs. The server prints "PORT <port>" and READY
on standard output once it listens, and ends when standard input closes (the test that started
it ended) or on SIGTERM.
"""

import asyncio
import json
import os
import socket
import struct
import sys
import threading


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

    def command(self, verb, line):
        self.write({"event": "command", "verb": verb.hex(), "line": line.hex()})


class Connection:
    """One client: its streams and the log. `actions` are the endings a reply may have:
    "@silent" (say nothing more; the connection stays open until the client leaves), "@close"
    (close the connection) and "@reset" (reset it, RST)."""

    def __init__(self, reader, writer, log, actions):
        self.reader = reader
        self.writer = writer
        self.log = log
        self.actions = actions

    def reset(self):
        sock = self.writer.get_extra_info("socket")
        if sock is not None:
            # A linger time of zero makes the close send RST instead of FIN.
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.writer.transport.abort()

    async def send(self, reply, tag=None):
        """Sends a reply (its characters the bytes), "{tag}" in it standing for `tag` when one is
        given; False when the connection is over."""
        action = None
        for name in self.actions:
            if reply.endswith(name):
                reply, action = reply[:-len(name)], name
                break
        if reply:
            if tag is not None:
                reply = reply.replace("{tag}", tag)
            self.writer.write(reply.encode("latin-1"))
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
        if action == "@reset":
            self.log.closed("server")
            self.reset()
            return False
        return True


def check_steps(replies, defaults):
    unknown = set(replies) - set(defaults)
    if unknown:
        sys.exit("unknown steps: " + ", ".join(sorted(unknown)))


def serve(run_connection, log, line_limit, receive_buffer=None):
    """Serves run_connection(reader, writer) for every client until standard input closes."""

    async def client(reader, writer):
        try:
            await run_connection(reader, writer)
        except ConnectionError:
            log.closed("client")
        finally:
            writer.close()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if receive_buffer:
        # Set before listening, so that every connection takes it over.
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    # Port 0: the system gives a port that nothing else holds, and it stays this server's.
    listener.bind(("127.0.0.1", 0))
    loop = asyncio.new_event_loop()
    loop.run_until_complete(asyncio.start_server(client, sock=listener, limit=line_limit))
    threading.Thread(target=loop.run_forever, daemon=True).start()
    print("PORT %d" % listener.getsockname()[1])
    print("READY", flush=True)
    # Standard input is a pipe from the test: when it closes, the test is gone.
    sys.stdin.read()
    os._exit(0)
