#!/usr/bin/python3
"""A reply as a mail program writes one, made with Python's own mail package.

  mailreply.py --previous PREVIOUS.eml --varnel-file MAIL.txt --out REPLY.eml
      --from ADDRESS --to ADDRESS

The reply's text is the body Varnel wrote into its output file (the double quotes around it
taken off), a line "On ..., ... wrote:", and the previous mail's text with "> " before every
line, as a mail program quotes it. The reply is encoded quoted-printable with LF line ends,
whatever line ends the parts had.
"""

import argparse
from email import policy
from email.message import EmailMessage
from email.parser import BytesParser


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--previous", required=True)
    parser.add_argument("--varnel-file", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--from", dest="sender", required=True)
    parser.add_argument("--to", required=True)
    args = parser.parse_args()

    with open(args.previous, "rb") as f:
        previous = BytesParser(policy=policy.default).parse(f)
    quoted_text = previous.get_body(preferencelist=("plain",)).get_content()

    with open(args.varnel_file, "rb") as f:
        own = f.read().decode("utf-8")
    # Mail Send's file: a double quote, the body, a double quote, CR LF.
    if own.startswith('"'):
        own = own[1:]
    if own.endswith('"\r\n'):
        own = own[:-3]
    own = own.replace("\r\n", "\n")

    quoted = "\n".join("> " + line for line in quoted_text.replace("\r\n", "\n").split("\n"))
    text = own + "\nOn Monday, " + str(previous["from"]) + " wrote:\n" + quoted + "\n"

    reply = EmailMessage(policy=policy.default.clone(linesep="\n"))
    reply["From"] = args.sender
    reply["To"] = args.to
    reply["Subject"] = "Re: " + str(previous["subject"] or "")
    reply.set_content(text, subtype="plain", charset="utf-8", cte="quoted-printable")
    with open(args.out, "wb") as f:
        f.write(reply.as_bytes(policy=policy.default.clone(linesep="\n")))


if __name__ == "__main__":
    main()
