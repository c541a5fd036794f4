#!/usr/bin/python3
"""Edit > Paste Mail in the real program on a private X display, with real key and mouse events.

varnel-cli makes Ann's game (e2-e4) and writes her mail, game block included, into a file; the
test puts that text on the X clipboard with xclip, as a user copies a mail out of a mail program.
Then varnel starts with a new game, Edit > Paste Mail is chosen from the keyboard and the message
box closed with Enter: the board, read back from a screen dump (xwd), shows White's pawn moved,
on Bob's board turned round with Black at the bottom, and a drag of Black's answer with the mouse
is taken. Saved through Save As, the game file holds both half-moves.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

import e2e_varnel as e2e
from e2e_varnel import Failure, pause, xdotool

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import needs  # noqa: E402


def screen_pixels(window):
    """The window's pixels from xwd: (width, height, function(x, y) -> (r, g, b))."""
    dump = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True, timeout=20,
                          env=e2e.ENV, check=True).stdout
    header = struct.unpack(">25I", dump[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    byte_order = header[7]
    if bits_per_pixel != 32:
        raise Failure(f"the screen dump has {bits_per_pixel} bits a pixel, not 32")
    start = header_size + 12 * ncolors

    def pixel(x, y):
        offset = start + y * bytes_per_line + 4 * x
        value = int.from_bytes(dump[offset:offset + 4], "little" if byte_order == 0 else "big")
        return (value >> 16) & 255, (value >> 8) & 255, value & 255

    return width, height, pixel


def square_colour(window, board, cell):
    """The colour in the middle of a square, relative to the window."""
    g = e2e.geometry(window)
    x, y = board.square(cell)
    width, height, pixel = screen_pixels(window)
    return pixel(x - g["X"], y - g["Y"])


# The move list's first line, in pixels of the client area (the list lies at 5880 x 960 twips).
FIRST_LIST_LINE = (396, 66, 128, 14)


def dark_pixels_of_first_list_line(window, board):
    """How many pixels of the move list's first line are dark: text drawn there."""
    g = e2e.geometry(window)
    width, height, pixel = screen_pixels(window)
    x0, y0, w, h = FIRST_LIST_LINE
    left = board.left - g["X"] + x0
    top = board.top - g["Y"] + y0
    return sum(1 for x in range(left, left + w) for y in range(top, top + h)
               if sum(pixel(x, y)) < 300)


def far(colour, other):
    return sum(abs(a - b) for a, b in zip(colour, other)) > 40


def main():
    needs.require("/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xclip", "/usr/bin/xwd")
    parser = argparse.ArgumentParser()
    parser.add_argument("--varnel", required=True)
    parser.add_argument("--cli", required=True)
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="varnel-e2e-paste-") as root:
        for folder in ("home", "config", "work", "runtime", "ann"):
            os.mkdir(os.path.join(root, folder))
        os.chmod(os.path.join(root, "runtime"), 0o700)
        work = os.path.join(root, "work")
        ann = os.path.join(root, "ann")
        e2e.ENV = {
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
        annEnv = dict(e2e.ENV, XDG_CONFIG_HOME=os.path.join(root, "ann-config"))
        for words in (["new", "ann.vrn", "--title", "Pasted game"],
                      ["options", "ann.vrn", "--method", "file", "--output", "mail.txt",
                       "--movelist", "on", "--board", "on", "--data", "on"],
                      ["move", "ann.vrn", "e2", "e4"],
                      ["send", "ann.vrn", "--note", "Your move, Bob."]):
            done = subprocess.run([options.cli] + words, cwd=ann, env=annEnv,
                                  capture_output=True, text=True, timeout=20)
            if done.returncode != 0:
                raise Failure(f"varnel-cli {' '.join(words)}: {done.stderr.strip()}")

        server, display = e2e.start_xvfb()
        e2e.ENV["DISPLAY"] = display
        program = None
        clipboard = None
        try:
            # xclip keeps the text on offer until another client takes the clipboard.
            clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet", "-i",
                                          os.path.join(ann, "mail.txt")], env=e2e.ENV,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            program = subprocess.Popen([options.varnel], cwd=work, env=e2e.ENV,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            window = e2e.find_window("^Varnel$")
            pause(0.5)
            board = e2e.Board(window)
            xdotool("windowfocus", "--sync", window)

            # The screen cells of e2 and e4 once the board is turned for Bob. The board picture
            # is shaded, so an empty square is told by a colour near that of another empty square
            # of its shade (e6, cell 20, always empty and light), a piece by one far from it.
            e2_turned, e4_turned = 11, 27

            def colours():
                empty_light = square_colour(window, board, 20)
                return empty_light, {cell: square_colour(window, board, cell)
                                     for cell in (e2_turned, e4_turned)}

            # Before the paste the board stands for White: cell 11 holds Black's d7 pawn.
            def new_game_shown():
                empty_light, before = colours()
                if not far(before[e2_turned], empty_light):
                    return "before the paste the turned e2 square should hold a piece"
                if dark_pixels_of_first_list_line(window, board) != 0:
                    return "the move list of a new game is not empty"
                return None

            e2e.settle(new_game_shown)

            xdotool("key", "alt+e")
            pause(0.4)
            xdotool("key", "p")
            # The message box of what was added (titled as the main window) takes the focus;
            # Enter is its OK.
            boxes = []

            def box_shown():
                boxes[:] = [w for w in e2e.visible_windows("^Varnel$") if w != window]
                return None if boxes else "no message box told what the paste added"

            e2e.settle(box_shown)
            xdotool("windowfocus", "--sync", boxes[0])
            xdotool("key", "Return")
            e2e.settle(lambda: "the message box of the paste stayed open after Enter"
                       if boxes[0] in e2e.visible_windows("^Varnel$") else None)

            def move_shown():
                empty_light, after = colours()
                if not far(after[e4_turned], empty_light):
                    return f"no piece on e4 after the paste: {after[e4_turned]}"
                if far(after[e2_turned], empty_light):
                    return f"e2 is not empty after the paste: {after[e2_turned]}"
                if dark_pixels_of_first_list_line(window, board) < 20:
                    return "the move list shows no line after the paste"
                return None

            e2e.settle(move_shown)

            # Bob answers with the mouse on his turned board: e7-e5.
            e2e.drag(board, 51, 35)

            xdotool("key", "alt+f")
            pause(0.4)
            xdotool("key", "a")
            dialog = e2e.find_window("^Save As$")
            xdotool("windowfocus", "--sync", dialog)
            pause(0.5)
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "40", "bob")
            pause(0.2)
            xdotool("key", "Return")
            saved = os.path.join(work, "bob.vrn")
            e2e.wait_for_file(saved)
            with open(saved, "rb") as f:
                actual = f.read()
            expected = (b'"varnel file starts here:"\r\n"Pasted game"\r\n1\r\n1\r\n'
                        b'11,27,"P","","False","e2-e4"\r\n51,35,"p","","False","e7-e5"\r\n'
                        b'0,"","",0,"",0,0,0\r\n"varnel file ends here:"\r\n')
            if actual != expected:
                raise Failure(f"the saved game differs:\n{actual!r}\nexpected:\n{expected!r}")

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
                with open(os.path.join(work, "vrnerror.log"), "rb") as f:
                    raise Failure(f"errors were reported: {f.read()!r}")
            print("the pasted mail's move is on the board and in the saved game")
        finally:
            if program is not None and program.poll() is None:
                program.kill()
                program.wait()
            if program is not None and program.stdout is not None:
                output = program.stdout.read().decode(errors="replace").strip()
                if output:
                    print("program output:\n" + output)
            if clipboard is not None and clipboard.poll() is None:
                clipboard.kill()
                clipboard.wait()
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()


if __name__ == "__main__":
    try:
        main()
    except (Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError, OSError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
