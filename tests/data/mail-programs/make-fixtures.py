#!/usr/bin/env python3
"""Makes the received mails of this folder with the real mail programs.

    tests/data/mail-programs/make-fixtures.py [VARNEL_CLI]

VARNEL_CLI (default build/src/cli/varnel-cli) writes the game's own mail texts. Ann (White) and
Bob (Black) play the game of club-game.pgn; every fixture is a mail that Ann receives when her
game stands after 2. Nf3 (three half-moves; after 19... h5, 38, for the long one) and that
holds Bob's next half-move, written by the program named first in its file name: Debian's mutt
and neomutt driven in a pseudo-terminal (their reply and forward commands, an editor script
in the part of the person), s-nail in batch mode, and Python's email package for what a web
mailer or a hand makes. The tests read the files; they do not need the programs. Run it again
to make them anew (the dates in the replies are the day it ran).
"""

import email.message
import email.policy
import email.utils
import mailbox
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
TOP = HERE.parents[2]
CLI = Path(sys.argv[1] if len(sys.argv) > 1 else TOP / "build/src/cli/varnel-cli").resolve()
WORK = Path(tempfile.mkdtemp(prefix="varnel-fixtures-"))
ANN = "ann@example.org"
BOB = "bob@example.org"


def run(args, env=None, stdin=None, cwd=None):
    subprocess.run(args, env=env, input=stdin, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def player_env(address):
    home = WORK / address
    (home / "config/varnel").mkdir(parents=True, exist_ok=True)
    (home / "config/varnel/varnel.ini").write_text(
        "[mail]\ntxtUserName=%s\ntxtUserAddress=%s\n" % (address.split("@")[0], address))
    env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"),
               XDG_STATE_HOME=str(home / "state"), TZ="UTC", LC_ALL="C.UTF-8", TERM="xterm")
    return env


def varnel_text(address, half_moves, note):
    """The text Mail Send writes after the first half_moves of the game, by the given player."""
    env = player_env(address)
    game = WORK / ("game-%s-%d.vrn" % (address, half_moves))
    game.unlink(missing_ok=True)
    run([CLI, "import", HERE / "club-game.pgn", game], env)
    for _ in range(40 - half_moves):
        run([CLI, "takeback", game], env)
    out = WORK / "out.txt"
    to = BOB if address == ANN else ANN
    run([CLI, "options", game, "--method", "file", "--output", out, "--to", to,
         "--movelist", "on", "--board", "on", "--data", "on"], env)
    run([CLI, "send", game, "--note", note], env)
    text = out.read_bytes().decode("utf-8")
    # The file outlet writes the body between double quotes, as the old program did.
    assert text.startswith('"') and text.endswith('"\r\n'), text[:20]
    return text[1:-3]


def varnel_message(address, half_moves, note, date, msgid, subject="Club game", refs=None):
    """The mail as Varnel sends it by SMTP: UTF-8, 7bit or quoted-printable, CR LF."""
    msg = email.message.EmailMessage(policy=email.policy.SMTP)
    msg["From"] = ("Ann Lee <%s>" if address == ANN else "Bob Ray <%s>") % address
    msg["To"] = BOB if address == ANN else ANN
    msg["Subject"] = subject
    msg["Date"] = date
    msg["Message-ID"] = msgid
    if refs:
        msg["In-Reply-To"] = refs
        msg["References"] = refs
    body = varnel_text(address, half_moves, note).replace("\r\n", "\n")
    ascii_only = all(ord(c) < 128 for c in body)
    msg.set_content(body, charset="utf-8", cte="7bit" if ascii_only else "quoted-printable")
    return msg


def mbox_of(path, messages, keep_crlf=False):
    """An mbox file of the messages in the order given."""
    with open(path, "wb") as out:
        for msg in messages:
            raw = msg.as_bytes(policy=email.policy.SMTP)
            if not keep_crlf:
                raw = raw.replace(b"\r\n", b"\n")
            out.write(b"From %s %s\n" % (msg["From"].addresses[0].addr_spec.encode(),
                                         b"Tue Jul  1 09:05:03 2025"))
            out.write(raw.replace(b"\nFrom ", b"\n>From "))
            out.write(b"\n")


# --- mutt and neomutt, in a pseudo-terminal ---

EDITOR = r'''#!/usr/bin/env python3
import os, re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
mode = os.environ["FIXTURE_EDIT"]
new = open(os.environ["FIXTURE_TEXT"], encoding="utf-8").read() if os.environ.get("FIXTURE_TEXT") else ""
if mode == "trim-after-m":
    # The person deletes the checksum and end lines of the quoted block.
    text = re.sub(r"(?m)^> S[0-9a-f]{16}\n> VARNEL-GAME-END\n", "", text, count=1)
elif mode == "remark-on-m":
    text = re.sub(r"(?m)^(> M .*)$", r"\1  <- I did not see that coming", text, count=1)
if os.environ.get("FIXTURE_BOTTOM"):
    text = text + "\n" + new
else:
    text = new + "\n" + text
open(path, "w", encoding="utf-8").write(text)
'''


def mutt(program, folder, keys, muttrc_extra, edit, new_text=None, bottom=False):
    home = WORK / ("%s-home" % program)
    # A first start would ask whether to make ~/Mail, and take the keys pushed for an answer.
    (home / "Mail").mkdir(parents=True, exist_ok=True)
    sent = WORK / "sent.eml"
    sent.unlink(missing_ok=True)
    (home / "capture.sh").write_text("#!/bin/sh\ncat > '%s'\n" % sent)
    (home / "editor.py").write_text(EDITOR)
    for name in ("capture.sh", "editor.py"):
        (home / name).chmod(0o755)
    (home / "muttrc").write_text("\n".join([
        'set sendmail="%s/capture.sh"' % home,
        'set editor="%s/editor.py"' % home,
        "set include=yes", "set fast_reply=yes", "set quit=yes", "set edit_headers=no",
        "set autoedit=no", "set copy=no", 'set record=""', "set postpone=no",
        "set abort_unmodified=no", "set move=no", "set confirmappend=no",
        'set realname="Bob Ray"', 'set from="%s"' % BOB, "set use_from=yes",
        "set hostname=example.org", "set charset=utf-8", "set send_charset=utf-8",
        'set attribution="On %d, %n wrote:"',
    ] + muttrc_extra) + "\n")
    env = dict(os.environ, HOME=str(home), TERM="xterm", TZ="UTC", LC_ALL="C.UTF-8",
               FIXTURE_EDIT=edit)
    if new_text is not None:
        (home / "new.txt").write_text(new_text, encoding="utf-8")
        env["FIXTURE_TEXT"] = str(home / "new.txt")
    if bottom:
        env["FIXTURE_BOTTOM"] = "1"
    command = "%s -n -F %s/muttrc -f %s -e 'push \"%s\"'" % (program, home, folder, keys)
    run(["timeout", "30", "script", "-qfc", command, "/dev/null"], env)
    return sent.read_bytes() if sent.exists() else None


# --- s-nail, in batch mode ---

def snail(folder, commands, settings):
    sent = WORK / "sent.eml"
    sent.unlink(missing_ok=True)
    capture = WORK / "snail-capture.sh"
    capture.write_text("#!/bin/sh\ncat > '%s'\n" % sent)
    capture.chmod(0o755)
    args = ["s-nail", "-n", "-#", "-S", "mta=%s" % capture, "-S", "from=Bob Ray <%s>" % BOB,
            "-S", "ttycharset=utf-8", "-S", "sendcharsets=utf-8", "-S", "hostname=example.org"]
    for setting in settings:
        args += ["-S", setting]
    env = dict(os.environ, HOME=str(WORK), TZ="UTC", LC_ALL="C.UTF-8")
    run(args + ["-f", str(folder)], env, stdin=commands.encode("utf-8"))
    return sent.read_bytes()


def write(name, data):
    (HERE / name).write_bytes(data)
    print("wrote", name)


def main():
    shutil.copy(HERE / "club-game.pgn", WORK / "club-game.pgn")
    # The exchange so far: Bob's 1... e5 (quoting Ann's 1. e4), Ann's 2. Nf3 quoting it.
    bob1 = varnel_message(BOB, 2, "Here is my answer.", "Tue, 01 Jul 2025 20:00:00 +0000",
                          "<bob-1@example.org>")
    # Ann's mail as a reply of her mutt: her new text on top, Bob's mail quoted below.
    mbox_of(WORK / "bob1.mbox", [bob1])
    ann2_reply = mutt("mutt", WORK / "bob1.mbox", "<reply>y<quit>", [], "top",
                      varnel_text(ANN, 3, "Zug f\u00fcr dich, Bob.").replace("\r\n", "\n"))
    ann2 = email.message_from_bytes(ann2_reply, policy=email.policy.SMTP)
    del ann2["Date"]
    ann2["Date"] = "Wed, 02 Jul 2025 08:00:00 +0000"
    mbox_of(WORK / "ann2.mbox", [ann2])
    bob_text = varnel_text(BOB, 4, "Nun gut.").replace("\r\n", "\n")

    # 10: the quoted older block trimmed by the person who replies.
    write("mutt-reply-quoted-block-cut-after-its-m-line.eml",
          mutt("mutt", WORK / "ann2.mbox", "<reply>y<quit>", [], "trim-after-m", bob_text))
    write("neomutt-reply-remark-on-the-quoted-m-line.eml",
          mutt("neomutt", WORK / "ann2.mbox", "<reply>y<quit>", [], "remark-on-m", bob_text))

    # 10: s-nail quoting what it sent as quoted-printable from the text with CR LF line ends
    # that Varnel's file holds: each CR is quoted as U+240D.
    settings = ["quote=noheading", "indentprefix=> ", "mime-encoding=quoted-printable"]
    (WORK / "ann.txt").write_bytes(varnel_text(ANN, 3, "Zug f\u00fcr dich, Bob.").encode())
    mbox_of(WORK / "ann2-snail.mbox", [email.message_from_bytes(
        snail(WORK / "bob1.mbox", "reply 1\n~r %s\n~.\n" % (WORK / "ann.txt"),
              settings + ["from=Ann Lee <%s>" % ANN]), policy=email.policy.SMTP)])
    (WORK / "bob.txt").write_bytes(varnel_text(BOB, 4, "Nun gut.").encode())
    write("s-nail-reply-quoted-printable-cr-as-symbol.eml",
          snail(WORK / "ann2-snail.mbox", "reply 1\n~r %s\n~.\n" % (WORK / "bob.txt"), settings))

    # 10: a long game quoted five deep by s-nail with quote-fold=72; the last reply adds
    # 20... Be7, the 40th half-move.
    chain = [varnel_message(BOB, 34, "Move 17.", "Mon, 07 Jul 2025 08:00:00 +0000",
                            "<long-34@example.org>")]
    for half in range(35, 41):
        who = ANN if half % 2 == 1 else BOB
        mbox_of(WORK / "chain.mbox", [chain[-1]])
        (WORK / "move.txt").write_text(
            varnel_text(who, half, "Move %d." % half).replace("\r\n", "\n"), encoding="utf-8")
        reply = snail(WORK / "chain.mbox", "reply 1\n~r %s\n~.\n" % (WORK / "move.txt"),
                      ["quote=noheading", "indentprefix=> ", "quote-fold=72",
                       "from=%s" % ("Bob Ray <%s>" % BOB if who == BOB else "Ann Lee <%s>" % ANN)])
        chain.append(email.message_from_bytes(reply, policy=email.policy.SMTP))
    write("s-nail-reply-quote-fold-five-deep-40-half-moves.eml",
          chain[-1].as_bytes(policy=email.policy.SMTP))

    # 11: forwards as attachment and a reply with Varnel's mail attached.
    bob4 = varnel_message(BOB, 4, "Nun gut.", "Thu, 03 Jul 2025 09:00:00 +0000",
                          "<bob-4@example.org>", "Re: Club game", "<ann-2@example.org>")
    mbox_of(WORK / "bob4.mbox", [bob4])
    write("mutt-mime-forward.eml",
          mutt("mutt", WORK / "bob4.mbox", "<forward-message>%s<enter>y<quit>" % ANN,
               ["set mime_forward=yes", "set mime_forward_rest=yes"], "top",
               "My move is in the attached mail.\n"))
    write("neomutt-mime-forward.eml",
          mutt("neomutt", WORK / "bob4.mbox", "<forward-message>%s<enter>y<quit>" % ANN,
               ["set mime_forward=yes"], "top", "Forwarded, as promised.\n"))
    write("s-nail-forward-as-attachment.eml",
          snail(WORK / "bob4.mbox", "forward 1 %s\nSee the attached mail.\n~.\n" % ANN,
                ["forward-as-attachment"]))
    reply = email.message.EmailMessage(policy=email.policy.SMTP)
    reply["From"] = "Bob Ray <%s>" % BOB
    reply["To"] = ANN
    reply["Subject"] = "Re: Club game"
    reply["Date"] = "Thu, 03 Jul 2025 09:05:00 +0000"
    reply["Message-ID"] = "<bob-4a@example.org>"
    quoted = "\n".join("> " + line for line in
                       ann2.get_body(("plain",)).get_content().splitlines())
    reply.set_content("My mail program sent the move as an attachment.\n\n" + quoted + "\n")
    reply.add_attachment(bob4, filename="move.eml")
    write("python-reply-with-the-game-mail-attached.eml", reply.as_bytes())

    # 12: replies that hold only HTML, as web mailers write them.
    def html_of(text):
        lines = []
        for line in text.splitlines():
            line = line.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            lines.append("<div>%s<br></div>" % (line.replace("\t", "&nbsp;&nbsp;") or "<br>"))
        return "\n".join(lines)
    older = ann2.get_body(("plain",)).get_content()
    html = ("<html><head><style>div{font-family:Arial}</style></head><body>" + html_of(bob_text)
            + "<div>On Wed, Ann Lee wrote:</div><blockquote type=\"cite\">" + html_of(older)
            + "</blockquote></body></html>\n")
    only_html = email.message.EmailMessage(policy=email.policy.SMTP)
    for field, value in (("From", "Bob Ray <%s>" % BOB), ("To", ANN),
                         ("Subject", "Re: Club game"), ("Date", "Thu, 03 Jul 2025 09:00:00 +0000"),
                         ("Message-ID", "<bob-4h@example.org>")):
        only_html[field] = value
    only_html.set_content(html, subtype="html", charset="utf-8", cte="quoted-printable")
    write("python-html-only.eml", only_html.as_bytes())
    alternative = email.message.EmailMessage(policy=email.policy.SMTP)
    for field in ("From", "To", "Subject", "Date"):
        alternative[field] = only_html[field]
    alternative["Message-ID"] = "<bob-4k@example.org>"
    alternative.make_alternative()
    part = email.message.EmailMessage(policy=email.policy.SMTP)
    part.set_content(html, subtype="html", charset="utf-8", cte="base64")
    alternative.attach(part)
    write("python-alternative-of-html-alone.eml", alternative.as_bytes())

    # 13: moves typed by hand under or above the quote, without Varnel.
    write("mutt-reply-typed-black-half-in-coordinates.eml",
          mutt("mutt", WORK / "ann2.mbox", "<reply>y<quit>", [], "top", "2... b8-c6\n"))
    write("neomutt-reply-typed-san-under-the-quote.eml",
          mutt("neomutt", WORK / "ann2.mbox", "<reply>y<quit>", [], "top",
               "1. e4 e5 2. Nf3 Nc6\n", bottom=True))
    write("s-nail-reply-typed-whole-move-in-coordinates.eml",
          snail(WORK / "ann2.mbox", "reply 1\n2. g1-f3, b8-c6\nYour move.\n~.\n",
                ["quote=noheading", "indentprefix=> "]))
    write("mutt-reply-typed-move-that-is-not-legal.eml",
          mutt("mutt", WORK / "ann2.mbox", "<reply>y<quit>", [], "top", "2... Nc5\n"))

    # 14: an mbox saved newest first, as mutt with sort=reverse-mailbox-order saves it.
    mbox_of(WORK / "saved.mbox", [bob1, bob4])
    saved = WORK / "newest-first.mbox"
    saved.unlink(missing_ok=True)
    mutt("mutt", WORK / "saved.mbox",
         "<tag-pattern>~A<enter><tag-prefix><copy-message>%s<enter><quit>" % saved,
         ["set sort=reverse-mailbox-order", "set mbox_type=mbox", "set confirmcreate=no"], "top")
    write("mutt-mbox-newest-first.mbox", saved.read_bytes())

    shutil.rmtree(WORK)


if __name__ == "__main__":
    main()
