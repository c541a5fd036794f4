#!/usr/bin/python3
"""A real SMTP server for the mail tests, listening on 127.0.0.1 only.

It records what it was sent as JSON, one object a line, appended to the file named by --events:
  {"event": "ehlo", "host": HEX, "tls": BOOL}
  {"event": "auth", "mechanism": TEXT, "login": HEX, "success": BOOL, "tls": BOOL}
  {"event": "mail", "address": HEX, "accepted": BOOL}
  {"event": "rcpt", "address": HEX, "accepted": BOOL}
  {"event": "data", "accepted": false}   (the message was refused)
  {"event": "message", "mail_from": HEX, "rcpt_tos": [HEX], "ehlo": HEX, "tls": BOOL,
   "authenticated": BOOL, "data": HEX, "subject": HEX, "from_name": HEX, "from_address": HEX,
   "to": HEX, "mailer": HEX, "body": HEX, "header_names": [HEX]}
HEX is the hexadecimal of the UTF-8 (or raw) bytes, so the reader needs no escapes. With --store
FOLDER it also keeps every message it accepts as it arrived, FOLDER/0001.eml, 0002.eml, ... The decoded
fields come from Python's own mail parser, a decoder independent of the program under test.

It prints "PORT <port>" and READY on standard output once it listens on the port the system gave
it, and ends when standard input closes (the test that started it ended) or on SIGTERM.
"""

import argparse
import asyncio
import json
import os
import socket
import ssl
import sys
import threading
import warnings
from email import policy
from email.parser import BytesParser

try:
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult
except ImportError:
    sys.exit("The SMTP test server needs Debian's python3-aiosmtpd (tools/setup installs it)")


def hexed(text):
    if text is None:
        return ""
    if isinstance(text, bytes):
        return text.hex()
    return str(text).encode("utf-8", "surrogateescape").hex()


class EventLog:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, event):
        line = json.dumps(event, ensure_ascii=True)
        with self.lock, open(self.path, "a", encoding="ascii") as out:
            out.write(line + "\n")
            out.flush()
            os.fsync(out.fileno())


def encrypted(server):
    transport = getattr(server, "transport", None)
    return transport is not None and transport.get_extra_info("ssl_object") is not None


class Recorder:
    def __init__(self, args, log):
        self.args = args
        self.log = log
        self.stored = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        self.log.write({"event": "ehlo", "host": hexed(hostname), "tls": encrypted(server)})
        if self.args.no_auth:
            responses = [r for r in responses if not r.upper().startswith("250-AUTH")]
        return responses

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.args.refuse_sender and address == self.args.refuse_sender:
            self.log.write({"event": "mail", "address": hexed(address), "accepted": False})
            return "553 5.7.1 Sender address rejected"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        self.log.write({"event": "mail", "address": hexed(address), "accepted": True})
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.args.refuse_rcpt and address == self.args.refuse_rcpt:
            self.log.write({"event": "rcpt", "address": hexed(address), "accepted": False})
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        self.log.write({"event": "rcpt", "address": hexed(address), "accepted": True})
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.args.stall == "data":
            if self.args.stall_flag:
                with open(self.args.stall_flag, "w", encoding="ascii") as flag:
                    flag.write("stalled\n")
            await asyncio.sleep(3600)
        if self.args.refuse_data:
            self.log.write({"event": "data", "accepted": False})
            return "554 5.6.0 Message content rejected"
        content = envelope.original_content or envelope.content
        message = BytesParser(policy=policy.default).parsebytes(content)
        sender = message["from"]
        to = message["to"]
        from_name = from_address = to_address = ""
        if sender is not None and sender.addresses:
            from_name = sender.addresses[0].display_name
            from_address = sender.addresses[0].addr_spec
        if to is not None and to.addresses:
            to_address = to.addresses[0].addr_spec
        if self.args.store:
            self.stored += 1
            name = os.path.join(self.args.store, "%04d.eml" % self.stored)
            with open(name + ".part", "wb") as out:
                out.write(content)
            os.replace(name + ".part", name)
        self.log.write({
            "event": "message",
            "mail_from": hexed(envelope.mail_from),
            "rcpt_tos": [hexed(r) for r in envelope.rcpt_tos],
            "ehlo": hexed(session.host_name),
            "tls": encrypted(server),
            "authenticated": bool(session.authenticated),
            "data": hexed(content),
            "subject": hexed(message["subject"]),
            "from_name": hexed(from_name),
            "from_address": hexed(from_address),
            "to": hexed(to_address),
            "mailer": hexed(message["x-mailer"]),
            "body": hexed(message.get_payload(decode=True) or b""),
            "header_names": [hexed(k) for k in message.keys()],
        })
        return "250 OK: queued"


def make_authenticator(args, log):
    def authenticate(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        success = args.login is not None and login == args.login and password == args.password
        log.write({"event": "auth", "mechanism": mechanism, "login": hexed(login),
                   "success": success, "tls": encrypted(server)})
        if success:
            return AuthResult(success=True, auth_data=auth_data)
        # handled=False makes the server answer 535; with True it would answer nothing.
        return AuthResult(success=False, handled=False)
    return authenticate


def tls_context(args):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    return context


def listener():
    """A socket on 127.0.0.1 at the port the system gives, which nothing else holds."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    return sock


class ListeningController(Controller):
    """aiosmtpd's Controller on a socket bound beforehand, rather than on a port named to it."""

    def __init__(self, handler, sock, **kwargs):
        super().__init__(handler, hostname="127.0.0.1", port=sock.getsockname()[1], **kwargs)
        self.sock = sock

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker, sock=self.sock,
                                       ssl=self.ssl_context)


async def stall_forever(reader, writer):
    # Accepts the connection and never greets.
    try:
        await reader.read()
    finally:
        writer.close()


def run_silent_server(sock):
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(asyncio.start_server(stall_forever, sock=sock))
    threading.Thread(target=loop.run_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", required=True)
    parser.add_argument("--tls", choices=["none", "starttls", "smtps"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--login")
    parser.add_argument("--password", default="")
    parser.add_argument("--auth-in-clear", action="store_true")
    parser.add_argument("--no-auth", action="store_true")
    parser.add_argument("--refuse-sender")
    parser.add_argument("--refuse-rcpt")
    parser.add_argument("--refuse-data", action="store_true")
    parser.add_argument("--stall", choices=["none", "greeting", "data"], default="none")
    parser.add_argument("--stall-flag")
    parser.add_argument("--store")
    args = parser.parse_args()
    # aiosmtpd warns about its own deprecated session fields on every login.
    warnings.filterwarnings("ignore", category=DeprecationWarning)

    log = EventLog(args.events)
    open(args.events, "a", encoding="ascii").close()

    sock = listener()
    if args.stall == "greeting":
        run_silent_server(sock)
    else:
        kwargs = {
            "server_hostname": "varnel-test-server",
            "authenticator": make_authenticator(args, log),
            "auth_require_tls": not args.auth_in_clear,
        }
        if args.tls == "starttls":
            kwargs["tls_context"] = tls_context(args)
            kwargs["require_starttls"] = True
        elif args.tls == "smtps":
            kwargs["ssl_context"] = tls_context(args)
            # aiosmtpd counts only STARTTLS as encryption; this connection is encrypted from
            # its first byte.
            kwargs["auth_require_tls"] = False
        controller = ListeningController(Recorder(args, log), sock, **kwargs)
        controller.start()

    print("PORT %d" % sock.getsockname()[1])
    print("READY", flush=True)
    # Standard input is a pipe from the test: when it closes, the test is gone.
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
