#!/usr/bin/python3
"""The real program on a small private X display with a window manager, driven by real input
events: the faults a new user met on a small screen and in the first Mail Send.

Starts Xvfb at 800 x 600 with Openbox, which frames windows as a desktop does, and varnel with
a kept window size larger than the screen (900 x 700 pixels). The whole framed window, title bar
and status line included, must lie in the screen, and closing it (Alt+F4, the window manager's
close) must leave the kept size as the player had it. The same with QT_SCALE_FACTOR=2. Then, in
a fresh profile, a move is dragged, Mail Send is chosen from the keyboard, the message that asks
for the mail options is answered, and Mail Options is cancelled with Escape: no note window may
open and nothing may be sent.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import e2e_varnel as e2e
from e2e_varnel import Failure, find_window, pause, run, settle, xdotool

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import needs  # noqa: E402

SCREEN = (800, 600)
KEPT = "[window]\nClientWidth=13500\nClientHeight=10500\n"


def frame_of(window):
    """The window's frame on the screen: the client's place and size as the X server has them
    (xwininfo), with the frame extents Openbox gives it (left, right, top, bottom)."""
    values = {}
    for line in run("xwininfo", "-id", window).splitlines():
        key, _, value = line.strip().partition(":")
        if value.strip().lstrip("-").isdigit():
            values[key] = int(value)
    values = {"X": values["Absolute upper-left X"], "Y": values["Absolute upper-left Y"],
              "WIDTH": values["Width"], "HEIGHT": values["Height"]}
    extents = run("xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False)
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(v) for v in extents.split("=", 1)[1].split(","))
    return (values["X"] - left, values["Y"] - top, values["WIDTH"] + left + right,
            values["HEIGHT"] + top + bottom)


def stop(process):
    if process is not None and process.poll() is None:
        process.kill()
        process.wait()


def window_fits(varnel, root, scale):
    """A kept size larger than the screen: the framed window fits, and the size stays kept."""
    config = os.path.join(root, f"config-{scale}")
    os.makedirs(os.path.join(config, "varnel"))
    ini = os.path.join(config, "varnel", "varnel.ini")
    with open(ini, "w") as f:
        f.write(KEPT)
    env = dict(e2e.ENV, XDG_CONFIG_HOME=config, QT_SCALE_FACTOR=str(scale))
    program = subprocess.Popen([varnel], cwd=os.path.join(root, "work"), env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        window = find_window("^Varnel$")
        outer = []

        def inside():
            outer[:] = [frame_of(window)]
            if outer[0] is None:
                return "the window manager gave the window no frame"
            x, y, w, h = outer[0]
            if x < 0 or y < 0 or x + w > SCREEN[0] or y + h > SCREEN[1]:
                return f"the framed window {w}x{h} at {x},{y} leaves the {SCREEN[0]}x{SCREEN[1]} screen"
            return None

        settle(inside)
        # Still so a moment later: nothing moves it out again once the frame is known.
        pause(1.0)
        inside_now = inside()
        if inside_now is not None:
            raise Failure(inside_now)
        xdotool("windowactivate", "--sync", window, check=False)
        xdotool("key", "alt+F4")
        try:
            status = program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its window was closed")
        if status != 0:
            raise Failure(f"the program ended with status {status}")
        with open(ini) as f:
            kept = f.read()
        if "ClientWidth=13500" not in kept or "ClientHeight=10500" not in kept:
            raise Failure(f"the size the small screen cut was kept over the player's:\n{kept}")
        print(f"scale {scale}: the framed window {outer[0]} fits and the kept size stays")
    finally:
        stop(program)


def cancel_in_mail_options(varnel, root):
    """A fresh profile: Mail Send asks for the mail options; Escape there ends the send."""
    config = os.path.join(root, "config-mail")
    os.makedirs(config)
    env = dict(e2e.ENV, XDG_CONFIG_HOME=config)
    work = os.path.join(root, "work")
    program = subprocess.Popen([varnel], cwd=work, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        window = find_window("^Varnel$")
        xdotool("windowactivate", "--sync", window, check=False)
        pause(0.5)
        # e2-e4 typed on the board: the first letter opens the move box.
        xdotool("type", "--delay", "60", "e2e4")
        xdotool("key", "Return")
        find_window("^\\*Varnel$")
        # File > Mail Send from the keyboard.
        xdotool("key", "alt+f")
        pause(0.4)
        xdotool("key", "e")
        # The message that asks for the mail options first; the main window is "*Varnel".
        box = find_window("^Varnel$", timeout=10)
        xdotool("windowactivate", "--sync", box, check=False)
        pause(0.5)
        xdotool("key", "Return")  # OK on "Set your mail options before sending mail."
        options = find_window("^Mail Options$")
        xdotool("windowactivate", "--sync", options, check=False)
        pause(0.3)
        xdotool("key", "Escape")
        settle(lambda: None if not e2e.visible_windows("^Mail Options$") else "Mail Options stayed open")
        # Nothing follows: no note window in the next two seconds.
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            if e2e.visible_windows("Would You Like To Add Any Comments"):
                raise Failure("the note window opened after Mail Options was cancelled")
            pause(0.2)
        if program.poll() is not None:
            raise Failure("the program ended")
        print("Escape in Mail Options ended Mail Send: no note window")
    finally:
        stop(program)


def main():
    needs.require("/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/openbox", "/usr/bin/xprop",
                  "/usr/bin/xwininfo")
    parser = argparse.ArgumentParser()
    parser.add_argument("--varnel", required=True)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="varnel-e2e-small-") as root:
        for folder in ("home", "work", "runtime", "openbox"):
            os.mkdir(os.path.join(root, folder))
        os.chmod(os.path.join(root, "runtime"), 0o700)
        e2e.ENV = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(root, "home"),
            "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(root, "openbox"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus"),
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_ENABLE_HIGHDPI_SCALING": "0",
            "QT_FONT_DPI": "96",
        }
        server, display = e2e.start_xvfb(SCREEN)
        e2e.ENV["DISPLAY"] = display
        manager = None
        try:
            manager = subprocess.Popen(["openbox"], env=e2e.ENV, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            settle(lambda: None if "_NET_SUPPORTING_WM_CHECK(WINDOW)" in run(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
                else "Openbox did not start")
            for scale in (1, 2):
                window_fits(options.varnel, root, scale)
            cancel_in_mail_options(options.varnel, root)
        finally:
            stop(manager)
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()


if __name__ == "__main__":
    try:
        main()
    except (Failure, subprocess.TimeoutExpired, OSError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
