#!/usr/bin/python3
"""The real program on a private X display, driven by real input events.

Starts Xvfb on a display it picks itself, starts varnel with its home, settings folder and
working folder in a temporary folder, finds its window shown without the libraries a start does
not use (mail, the keyring, printing, SVG), types a title, drags e2-e4 and e7-e5 with the
mouse, takes the last half-move back with Ctrl+T, saves through the Save As dialog by typing a
name (the File menu opened from the keyboard), compares the saved game file with the expected
bytes and leaves through File > Exit. Then it starts varnel with that file named on the command
line and finds the game opened. Last it plays a game with the other two ways to move: a click
on a piece and a click on its target, and a move typed on the keyboard straight onto the board
(as squares and as SAN), sees the caption mark the changed game, and saves it.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import needs  # noqa: E402

# The main window's client area at 96 dots per inch (8085 x 6135 twips), and the place of the
# board's first square and of the title box in it, in pixels (15 twips to the pixel).
CLIENT_WIDTH = 539
CLIENT_HEIGHT = 409
FIRST_SQUARE = (80, 108)
SQUARE_PITCH = 32
SQUARE_SIZE = 33
TITLE_BOX = (64, 64, 289, 19)
# The status line below the client area (330 twips).
STATUS_HEIGHT = 22


class Failure(Exception):
    pass


def run(*args, timeout=20, check=True):
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=ENV)
    if check and done.returncode != 0:
        raise Failure(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


def xdotool(*args, **kwargs):
    return run("xdotool", *args, **kwargs)


def pause(seconds=0.25):
    time.sleep(seconds)


def start_xvfb(screen=(1280, 1024)):
    """Xvfb chooses a free display itself and tells its number through a pipe."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        if time.monotonic() > deadline or server.poll() is not None:
            server.kill()
            raise Failure("Xvfb did not start")
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        raise Failure("Xvfb did not report its display")
    return server, ":" + number.decode().strip()


def find_window(name, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--name", name, check=False).split()
        if found:
            return found[0]
        pause(0.2)
    raise Failure(f"no window named {name!r} appeared")


def settle(check, timeout=20):
    """Repeats check() until it returns None, and fails with the text it returned last when that
    takes longer than `timeout` seconds: what the screen shows is awaited, not assumed to be
    there after a pause, since a loaded machine may draw it late."""
    deadline = time.monotonic() + timeout
    while True:
        fault = check()
        if fault is None:
            return
        if time.monotonic() > deadline:
            raise Failure(fault)
        pause(0.1)


def visible_windows(name):
    return xdotool("search", "--onlyvisible", "--name", name, check=False).split()


def geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value) if value.lstrip("-").isdigit() else value
    return values


class Board:
    """Screen positions of the main window's controls."""

    def __init__(self, window):
        g = geometry(window)
        if g["WIDTH"] != CLIENT_WIDTH:
            raise Failure(f"the main window is {g['WIDTH']} pixels wide, not {CLIENT_WIDTH}")
        # The menu bar lies above the client area, the status line below it.
        self.left = g["X"]
        self.top = g["Y"] + g["HEIGHT"] - CLIENT_HEIGHT - STATUS_HEIGHT

    def square(self, cell):
        row, column = divmod(cell, 8)
        x = self.left + FIRST_SQUARE[0] + column * SQUARE_PITCH + SQUARE_SIZE // 2
        y = self.top + FIRST_SQUARE[1] + row * SQUARE_PITCH + SQUARE_SIZE // 2
        return x, y

    def title_box(self):
        x, y, w, h = TITLE_BOX
        return self.left + x + w // 2, self.top + y + h // 2


def drag(board, origin, target):
    """Presses on one square, moves the mouse in small steps and releases over the other."""
    x0, y0 = board.square(origin)
    x1, y1 = board.square(target)
    xdotool("mousemove", str(x0), str(y0))
    pause(0.2)
    xdotool("mousedown", "1")
    pause(0.2)
    steps = 8
    for s in range(1, steps + 1):
        xdotool("mousemove", str(x0 + (x1 - x0) * s // steps), str(y0 + (y1 - y0) * s // steps))
        pause(0.03)
    pause(0.2)
    xdotool("mouseup", "1")
    pause(0.4)


def click(board, cell):
    """A click on a square, without moving between the press and the release."""
    x, y = board.square(cell)
    xdotool("mousemove", str(x), str(y))
    pause(0.2)
    xdotool("click", "1")
    pause(0.4)


def type_keys(text):
    """Types text on the keyboard of the window that has the focus, then Enter."""
    xdotool("type", "--delay", "60", text)
    pause(0.2)
    xdotool("key", "Return")
    pause(0.4)


def save_as(window, work, name):
    """File > Save as from the keyboard, the name typed into the dialog; returns the file."""
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "alt+f")
    pause(0.4)
    xdotool("key", "a")
    dialog = find_window("^Save As$")
    xdotool("windowfocus", "--sync", dialog)
    pause(0.5)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "40", name)
    pause(0.2)
    xdotool("key", "Return")
    saved = os.path.join(work, name + ".vrn")
    wait_for_file(saved)
    return saved


def exit_program(program, window, what):
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "alt+f")
    pause(0.4)
    xdotool("key", "x")
    try:
        status = program.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what} did not end after File > Exit")
    if status != 0:
        raise Failure(f"{what} ended with status {status}")


# What a start at the design size does not use: sending mail, reading saved mails, the keyring,
# printing, and drawing SVG (the pictures it shows are drawn at build time).
NOT_AT_START = ("libcurl", "libidn2", "libgmime", "libqt6keychain", "libQt6PrintSupport",
                "libQt6Svg", "libqsvg", "libvarnel-", "libsqlite3")


def check_start_loads_nothing_unused(pid):
    with open(f"/proc/{pid}/maps") as maps:
        mapped = {os.path.basename(line.split()[-1]) for line in maps if "/" in line}
    loaded = sorted(name for name in mapped if name.startswith(NOT_AT_START))
    if loaded:
        raise Failure("the window was shown with libraries it does not use: " + " ".join(loaded))


def wait_for_file(path, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path):
            # Written beside its name and renamed into place: once it is there it is whole.
            return
        pause(0.2)
    raise Failure(f"{path} was not written")


def main():
    needs.require("/usr/bin/Xvfb", "/usr/bin/xdotool")
    parser = argparse.ArgumentParser()
    parser.add_argument("--varnel", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--expected-clicks", required=True)
    options = parser.parse_args()
    with open(options.expected, "rb") as f:
        expected = f.read()
    with open(options.expected_clicks, "rb") as f:
        expected_clicks = f.read()

    with tempfile.TemporaryDirectory(prefix="varnel-e2e-") as root:
        for folder in ("home", "config", "work", "runtime"):
            os.mkdir(os.path.join(root, folder))
        os.chmod(os.path.join(root, "runtime"), 0o700)
        work = os.path.join(root, "work")
        # Where a user who has not moved XDG_STATE_HOME finds the error log.
        error_log = os.path.join(root, "home", ".local", "state", "varnel", "vrnerror.log")

        global ENV
        ENV = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(root, "home"),
            "XDG_CONFIG_HOME": os.path.join(root, "config"),
            "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus"),
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_ENABLE_HIGHDPI_SCALING": "0",
            "QT_FONT_DPI": "96",
        }
        server, display = start_xvfb()
        ENV["DISPLAY"] = display
        program = None
        try:
            program = subprocess.Popen([options.varnel], cwd=work, env=ENV,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            window = find_window("^Varnel$")
            pause(0.5)
            board = Board(window)
            xdotool("windowfocus", "--sync", window)
            check_start_loads_nothing_unused(program.pid)

            # The title, typed with a double quote that the title box refuses.
            x, y = board.title_box()
            xdotool("mousemove", str(x), str(y))
            xdotool("click", "1")
            pause(0.2)
            xdotool("type", "--delay", "40", 'Club "game')
            pause(0.2)

            drag(board, 52, 36)  # e2-e4
            drag(board, 12, 28)  # e7-e5
            xdotool("key", "ctrl+t")  # takes e7-e5 back
            pause(0.4)

            # File > Save as from the keyboard, then the name typed into the dialog.
            xdotool("key", "alt+f")
            pause(0.4)
            xdotool("key", "a")
            dialog = find_window("^Save As$")
            xdotool("windowfocus", "--sync", dialog)
            pause(0.5)
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "40", "e2egame")
            pause(0.2)
            xdotool("key", "Return")

            saved = os.path.join(work, "e2egame.vrn")
            wait_for_file(saved)
            with open(saved, "rb") as f:
                actual = f.read()
            if actual != expected:
                raise Failure(f"the saved game differs:\n{actual!r}\nexpected:\n{expected!r}")

            # The game is saved, so Exit asks nothing and the program ends.
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "alt+f")
            pause(0.4)
            xdotool("key", "x")
            try:
                status = program.wait(timeout=15)
            except subprocess.TimeoutExpired:
                raise Failure("the program did not end after File > Exit")
            if status != 0:
                raise Failure(f"the program ended with status {status}")
            if os.path.exists(os.path.join(work, "vrnerror.log")):
                raise Failure("an error log was written into the working folder")
            if os.path.exists(error_log):
                with open(error_log, "rb") as f:
                    raise Failure(f"errors were reported: {f.read()!r}")
            print("the saved game file is as expected")

            # `varnel FILE`, as a desktop's file association starts it from another folder: the
            # game opens at start and the caption names the file.
            program = subprocess.Popen([options.varnel, saved], cwd=root, env=ENV,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            window = find_window("^Varnel \\(e2egame\\.vrn\\)$")
            xdotool("windowfocus", "--sync", window)
            pause(0.5)
            xdotool("key", "alt+f")
            pause(0.4)
            xdotool("key", "x")
            try:
                status = program.wait(timeout=15)
            except subprocess.TimeoutExpired:
                raise Failure("the program that opened the game did not end after File > Exit")
            if status != 0:
                raise Failure(f"the program that opened the game ended with status {status}")
            with open(saved, "rb") as f:
                if f.read() != expected:
                    raise Failure("opening the game changed its file")
            print("the game opened at start")

            # A game by clicks and keys: 1. e2-e4 (two clicks) e7-e5 (typed as squares)
            # 2. g1-f3 (two clicks) Nc6 (typed in SAN). The keys go to the board, which was
            # clicked last; the first of them opens the move box.
            program = subprocess.Popen([options.varnel], cwd=work, env=ENV,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            window = find_window("^Varnel$")
            pause(0.5)
            board = Board(window)
            xdotool("windowfocus", "--sync", window)
            x, y = board.title_box()
            xdotool("mousemove", str(x), str(y))
            xdotool("click", "1")
            pause(0.2)
            xdotool("type", "--delay", "40", "By clicks and keys")
            click(board, 52)
            click(board, 36)
            type_keys("e7e5")
            click(board, 62)
            click(board, 45)
            type_keys("Nc6")
            # The caption marks the game changed and not saved.
            window = find_window("^\\*Varnel$")
            saved = save_as(window, work, "clicked")
            with open(saved, "rb") as f:
                actual = f.read()
            if actual != expected_clicks:
                raise Failure(f"the game by clicks and keys differs:\n{actual!r}\n"
                              f"expected:\n{expected_clicks!r}")
            window = find_window("^Varnel \\(clicked\\.vrn\\)$")
            exit_program(program, window, "the program played by clicks and keys")
            if os.path.exists(error_log):
                with open(error_log, "rb") as f:
                    raise Failure(f"errors were reported: {f.read()!r}")
            print("the game by clicks and keys is saved as expected")
        finally:
            if program is not None and program.poll() is None:
                program.kill()
                program.wait()
            if program is not None and program.stdout is not None:
                output = program.stdout.read().decode(errors="replace").strip()
                if output:
                    print("program output:\n" + output)
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()


ENV = {}

if __name__ == "__main__":
    try:
        main()
    except (Failure, subprocess.TimeoutExpired, OSError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
