#!/usr/bin/python3
"""A real mail server for the interop tests: Debian's Postfix for submission, with Dovecot for the
login (SASL), for delivery (LMTP) into a Maildir per user and for reading it (IMAP). Both run with
configurations of their own in the folder named by --folder, as an ordinary process tree under
this script, on 127.0.0.1 only; nothing of the system's own mail setup is used or changed.

Postfix on two ports of its own:
  submission  STARTTLS required before anything, and the login only after it
  smtps       TLS from the first byte
Both take mail only from a client logged in as --login with --password, only from a sender
address that login owns (--sender), and only for the mailboxes of --mailbox; delivery goes
through Dovecot into <folder>/mailservers/mail/<user>/Maildir, where <user> is the part of the
address before the @, the mail kept byte for byte (CR LF line ends). Each --account LOGIN
PASSWORD ADDRESS adds a login that owns ADDRESS as its sender and its mailbox.

Dovecot's IMAP on two ports of its own, for every login:
  imap        STARTTLS offered (a login without it is allowed too)
  imaps       TLS from the first byte
The certificate of --cert serves Postfix and Dovecot alike.

Postfix's master refuses to run without root ("the master command is reserved for the
superuser"), so this script must run as root; it says so and ends when it does not. Postfix's
daemons then run as the system's "postfix" user and Dovecot's as "dovecot" and "dovenull", the
users the Debian packages made, so the folder is opened for them to pass through (mode 0711).

The ports are ones the system gave to this script, held bound by it until both servers listen on
them, so that no other test is given them meanwhile. Once both listen, it prints one line
"PORTS <submission> <smtps> <imap> <imaps>" and then READY on standard output. It ends when
standard input closes (the test that started it ended) or on SIGTERM, and takes every process of
its tree down with it.
"""

import argparse
import ctypes
import os
import pwd
import grp
import shutil
import signal
import socket
import subprocess
import sys
import time

MASTER = "/usr/lib/postfix/sbin/master"
DOVECOT = "/usr/sbin/dovecot"
PR_SET_CHILD_SUBREAPER = 36
# How long the servers may take to listen.
START_SECONDS = 30
# How many times the servers are started on fresh ports before the start counts as failed.
START_ATTEMPTS = 3
# How long they may take to end before they are killed.
STOP_SECONDS = 5

QUEUE_DIRECTORIES = ["active", "bounce", "corrupt", "defer", "deferred", "flush", "hold",
                     "incoming", "private", "saved", "trace"]


def held_ports(count):
    """Sockets on ports of 127.0.0.1 that the system gave, held until the servers have bound them.

    Postfix and Dovecot take their ports from their configuration, so the ports must be known
    before they start. A socket that holds a port stops the system from giving it to anyone else
    (another test binding port 0 gets another one), and since it never listens and allows
    SO_REUSEADDR, the servers, which bind with SO_REUSEADDR too, can still bind and listen on it.
    """
    sockets = []
    for _ in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", 0))
        sockets.append(s)
    return sockets


def listening(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def write(path, text, mode=0o644):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    os.chmod(path, mode)


def dovecot_config(root, ports, logins, args):
    dovecot = os.path.join(root, "dovecot")
    os.makedirs(os.path.join(dovecot, "run"))
    os.makedirs(os.path.join(dovecot, "state"))
    mail = os.path.join(root, "mail")
    os.makedirs(mail)
    mail_user = pwd.getpwnam("dovecot")
    os.chown(mail, mail_user.pw_uid, mail_user.pw_gid)
    users = os.path.join(dovecot, "users")
    write(users, "".join("%s:{PLAIN}%s::::::\n" % (login, password)
                         for login, password in logins), 0o644)
    # Read by Dovecot's configuration process, which runs as root.
    key = os.path.join(dovecot, "key.pem")
    cert = os.path.join(dovecot, "cert.pem")
    shutil.copyfile(args.key, key)
    shutil.copyfile(args.cert, cert)
    os.chmod(key, 0o600)
    os.chmod(cert, 0o644)
    conf = os.path.join(dovecot, "dovecot.conf")
    write(conf, f"""\
base_dir = {dovecot}/run
state_dir = {dovecot}/state
instance_name = varnel-test-{ports['lmtp']}
log_path = {dovecot}/log
protocols = lmtp imap
listen = 127.0.0.1
ssl = yes
ssl_cert = <{cert}
ssl_key = <{key}
ssl_dh = </usr/share/dovecot/dh.pem
disable_plaintext_auth = no
auth_mechanisms = plain login
# A refused login is told at once; the tests try wrong passwords on purpose.
auth_failure_delay = 0
default_internal_user = dovecot
default_internal_group = dovecot
default_login_user = dovenull
first_valid_uid = 1
mail_location = maildir:~/Maildir
# The mail as it came, CR LF line ends and all.
mail_save_crlf = yes
lmtp_save_to_detail_mailbox = no
passdb {{
  driver = passwd-file
  args = scheme=PLAIN {users}
}}
userdb {{
  driver = static
  args = uid=dovecot gid=dovecot home={mail}/%n allow_all_users=yes
}}
service imap-login {{
  inet_listener imap {{
    address = 127.0.0.1
    port = {ports['imap']}
  }}
  inet_listener imaps {{
    address = 127.0.0.1
    port = {ports['imaps']}
    ssl = yes
  }}
}}
service lmtp {{
  inet_listener lmtp {{
    address = 127.0.0.1
    port = {ports['lmtp']}
  }}
  unix_listener lmtp {{
    mode = 0600
  }}
}}
service auth {{
  inet_listener {{
    address = 127.0.0.1
    port = {ports['auth']}
  }}
  unix_listener auth-userdb {{
    mode = 0600
  }}
}}
service anvil {{
  chroot =
}}
""")
    return conf


def postfix_config(root, ports, args):
    postfix = os.path.join(root, "postfix")
    conf = os.path.join(postfix, "conf")
    queue = os.path.join(postfix, "queue")
    data = os.path.join(postfix, "data")
    for folder in (conf, queue, data):
        os.makedirs(folder)
    owner = pwd.getpwnam("postfix")
    drop = grp.getgrnam("postdrop")
    for name in QUEUE_DIRECTORIES:
        path = os.path.join(queue, name)
        os.mkdir(path, 0o700)
        os.chown(path, owner.pw_uid, -1)
    for name, mode in (("maildrop", 0o730), ("public", 0o710)):
        path = os.path.join(queue, name)
        os.mkdir(path)
        os.chmod(path, mode)
        os.chown(path, owner.pw_uid, drop.gr_gid)
    os.mkdir(os.path.join(queue, "pid"), 0o755)
    os.chown(data, owner.pw_uid, -1)
    os.chmod(data, 0o700)
    # The key must be readable by the daemons that start TLS, and by nobody else.
    key = os.path.join(postfix, "key.pem")
    cert = os.path.join(postfix, "cert.pem")
    shutil.copyfile(args.key, key)
    shutil.copyfile(args.cert, cert)
    os.chmod(key, 0o600)
    os.chmod(cert, 0o644)

    # Each mailbox once: a map that names one twice is unusable to Postfix.
    all_mailboxes = list(dict.fromkeys(args.mailbox +
                                       [address for _, _, address in args.account]))
    mailboxes = os.path.join(conf, "mailboxes")
    write(mailboxes, "".join("%s OK\n" % m for m in all_mailboxes))
    senders = os.path.join(conf, "senders")
    write(senders, "".join("%s %s\n" % (s, args.login) for s in args.sender) +
          "".join("%s %s\n" % (address, login) for login, _, address in args.account))
    domains = sorted({m.rsplit("@", 1)[1] for m in all_mailboxes})
    write(os.path.join(conf, "main.cf"), f"""\
compatibility_level = 3.6
queue_directory = {queue}
data_directory = {data}
mail_owner = postfix
setgid_group = postdrop
inet_interfaces = 127.0.0.1
inet_protocols = ipv4
myhostname = mx.varnel.test
mydomain = varnel.test
mydestination =
mynetworks =
relay_domains =
alias_maps =
alias_database =
local_recipient_maps =
# Headers stay exactly as the client wrote them.
local_header_rewrite_clients =
biff = no
maillog_file = {postfix}/log
maillog_file_prefixes = {root}
virtual_mailbox_domains = {", ".join(domains)}
virtual_mailbox_maps = texthash:{mailboxes}
virtual_transport = lmtp:inet:127.0.0.1:{ports['lmtp']}
smtpd_sasl_type = dovecot
smtpd_sasl_path = inet:127.0.0.1:{ports['auth']}
smtpd_sasl_auth_enable = yes
smtpd_tls_auth_only = yes
smtpd_sender_login_maps = texthash:{senders}
smtpd_tls_cert_file = {cert}
smtpd_tls_key_file = {key}
smtpd_relay_restrictions = permit_sasl_authenticated, reject
smtpd_sender_restrictions = reject_sender_login_mismatch
""")
    write(os.path.join(conf, "master.cf"), f"""\
127.0.0.1:{ports['submission']} inet n - n - - smtpd
  -o smtpd_tls_security_level=encrypt
127.0.0.1:{ports['smtps']} inet n - n - - smtpd
  -o smtpd_tls_wrappermode=yes
pickup    unix  n       -       n       60      1       pickup
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
proxymap  unix  -       -       n       -       -       proxymap
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
discard   unix  -       -       n       -       -       discard
lmtp      unix  -       -       n       -       -       lmtp
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
tlsmgr    unix  -       -       n       1000?   1       tlsmgr
postlog   unix-dgram n  -       n       -       1       postlogd
""")
    return conf


def children():
    """The processes whose parent is this one (orphans of the servers come here too)."""
    found = []
    task_root = "/proc/self/task"
    for task in os.listdir(task_root):
        try:
            with open(os.path.join(task_root, task, "children"), encoding="ascii") as f:
                found.extend(int(p) for p in f.read().split())
        except OSError:
            pass
    return found


def reap_all(deadline):
    """Waits for every child to end until `deadline`; True when none is left."""
    while True:
        try:
            while True:
                pid, _ = os.waitpid(-1, os.WNOHANG)
                if pid == 0:
                    break
        except ChildProcessError:
            return True
        if time.monotonic() >= deadline:
            return not children()
        time.sleep(0.05)


def stop(processes):
    for process in processes:
        if process.poll() is None:
            process.terminate()
    # Postfix's daemons end once their master is gone; being the subreaper, this script
    # collects them.
    if not reap_all(time.monotonic() + STOP_SECONDS):
        for pid in children():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        reap_all(time.monotonic() + STOP_SECONDS)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--login", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--sender", action="append", default=[])
    parser.add_argument("--mailbox", action="append", default=[])
    parser.add_argument("--account", action="append", nargs=3, default=[],
                        metavar=("LOGIN", "PASSWORD", "ADDRESS"))
    args = parser.parse_args()

    if os.geteuid() != 0:
        sys.exit("Postfix's master runs only as root (\"the master command is reserved for the "
                 "superuser\"), and this is not root")
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("cannot become the reaper of the servers' processes")

    # The servers' own users must pass through the test's folder to their files.
    folder = os.path.abspath(args.folder)
    os.chmod(folder, 0o711)
    parent = os.path.dirname(folder)
    while parent != "/":
        if os.stat(parent).st_mode & 0o001 == 0:
            sys.exit("the folder %s cannot be passed through by the servers' users" % parent)
        parent = os.path.dirname(parent)
    root = os.path.join(folder, "mailservers")
    names = ["submission", "smtps", "lmtp", "auth", "imap", "imaps"]
    logins = [(args.login, args.password)] + [(login, password)
                                              for login, password, _ in args.account]
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    # The ports are held until both servers listen on them. Should a server still fail to
    # bind one (a process elsewhere on the machine binding a port number it picked itself,
    # with SO_REUSEADDR), it ends at once, and the start is tried afresh on other ports.
    for attempt in range(1, START_ATTEMPTS + 1):
        os.mkdir(root, 0o711)
        holders = held_ports(len(names))
        ports = dict(zip(names, (h.getsockname()[1] for h in holders)))
        dovecot_conf = dovecot_config(root, ports, logins, args)
        postfix_conf = postfix_config(root, ports, args)
        processes = [
            subprocess.Popen([DOVECOT, "-F", "-c", dovecot_conf], **quiet),
            subprocess.Popen([MASTER, "-c", postfix_conf], **quiet),
        ]
        signal.signal(signal.SIGTERM, lambda *_: (stop(processes), os._exit(0)))

        deadline = time.monotonic() + START_SECONDS
        ended = late = False
        while not all(listening(ports[n]) for n in names):
            ended = any(p.poll() is not None for p in processes)
            late = time.monotonic() >= deadline
            if ended or late:
                break
            time.sleep(0.05)
        for holder in holders:
            holder.close()
        if not ended and not late:
            break
        stop(processes)
        logs = []
        for log in (os.path.join(root, "postfix", "log"), os.path.join(root, "dovecot", "log")):
            if os.path.exists(log):
                with open(log, encoding="utf-8", errors="replace") as f:
                    logs.append(f.read()[-2000:])
        if late or attempt == START_ATTEMPTS:
            sys.exit("the mail servers did not start:\n" + "\n".join(logs))
        shutil.rmtree(root)

    print("PORTS %d %d %d %d" % (ports["submission"], ports["smtps"], ports["imap"],
                                 ports["imaps"]), flush=True)
    print("READY", flush=True)
    # Standard input is a pipe from the test: when it closes, the test is gone.
    sys.stdin.read()
    stop(processes)


if __name__ == "__main__":
    main()
