#!/usr/bin/python3
"""The real program as a screen reader reads it, over AT-SPI, played from the keyboard alone.

Starts a D-Bus session bus of its own (dbus-daemon with a configuration in a scratch folder),
Debian's accessibility bus on it (at-spi-bus-launcher, which starts the registry), Xvfb, and
varnel with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, then reads the program's accessibility tree with
pyatspi as a screen reader does. It checks the names of the board's 64 squares, walks the main
window with Tab to the board, plays e2-e4 with the arrows and Space as real key events (xdotool),
reads the 64 names again, pastes the opponent's reply (a mail varnel-cli wrote, on the X
clipboard) and hears the status line announce it, and opens each dialog from the keyboard to see
that every button and field in it has a name and that Tab reaches every one of them.
"""

import argparse
import importlib.util
import os
import subprocess
import sys
import tempfile
import time

import e2e_varnel as e2e
from e2e_varnel import Failure, pause, xdotool

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import needs  # noqa: E402

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# pyatspi is imported once the buses are up: it finds the accessibility bus through the
# session bus named in the environment.
pyatspi = None
GLib = None

START = ["rnbqkbnr", "pppppppp", "........", "........", "........", "........", "PPPPPPPP",
         "RNBQKBNR"]
PIECE_NAMES = {"k": "king", "q": "queen", "r": "rook", "b": "bishop", "n": "knight", "p": "pawn"}


def square_names(rows, marks):
    """The 64 names the board's table gives, by place, for a position seen from White's side."""
    names = []
    for row in range(8):
        for column in range(8):
            square = "abcdefgh"[column] + str(8 - row)
            letter = rows[row][column]
            if letter == ".":
                text = square + ", empty"
            else:
                side = "white" if letter.isupper() else "black"
                text = f"{square}, {side} {PIECE_NAMES[letter.lower()]}"
            names.append(text + marks.get(square, ""))
    return names


def start_session_bus(root):
    config = os.path.join(root, "session.conf")
    with open(config, "w") as f:
        f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={root}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>/usr/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                            "--print-address=1"], stdout=subprocess.PIPE, env=e2e.ENV)
    address = bus.stdout.readline().decode().strip()
    if not address:
        bus.kill()
        raise Failure("the session bus did not start")
    return bus, address


def wait_for(what, test, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        pump()
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


def pump():
    """Hands the events that arrived to their listeners."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def descendants(node):
    out = []
    try:
        count = node.childCount
    except Exception:
        return out
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            out.append(child)
            # The board's squares have no children; its table is read by the test itself.
            if child.getRole() != pyatspi.ROLE_TABLE_CELL:
                out.extend(descendants(child))
        except GLib.GError:
            continue  # a window that closed while it was read
    return out


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Varnel":
            return app
    return None


def find_board(app):
    for node in descendants(app):
        if node.getRole() == pyatspi.ROLE_TABLE and node.name == "Board":
            return node
    return None


def board_names(board):
    # The 64 squares, then the spare cell.
    if board.childCount != 65:
        raise Failure(f"the board has {board.childCount} cells, not 65")
    if board.getChildAtIndex(64).name != "spare cell, empty":
        raise Failure(f"the spare cell is named {board.getChildAtIndex(64).name!r}")
    table = board.queryTable()
    if table.nRows != 8 or table.nColumns != 8:
        raise Failure(f"the board's table is {table.nRows} x {table.nColumns}")
    return [table.getAccessibleAt(i // 8, i % 8).name for i in range(64)]


def focused(app):
    """The innermost object that has the focus: a square of the board, not the board; a list or
    a text box, not the viewport inside it that has the focus with it."""
    found = None
    for node in descendants(app):
        try:
            if not node.getState().contains(pyatspi.STATE_FOCUSED):
                continue
            if (node.getRole() == pyatspi.ROLE_FILLER and node.parent is not None and
                    node.parent.getState().contains(pyatspi.STATE_FOCUSED)):
                continue
        except GLib.GError:
            continue  # gone meanwhile
        found = node
    return found


def describe(node):
    return f"{node.getRoleName()} {node.name!r}"


def expect_names(board, expected, what):
    try:
        wait_for(what, lambda: board_names(board) == expected, timeout=20)
    except Failure:
        actual = board_names(board)
        wrong = [f"{i}: {a!r} (expected {e!r})" for i, (a, e) in enumerate(zip(actual, expected))
                 if a != e]
        raise Failure(f"{what}: the squares are named otherwise: " + "; ".join(wrong))


def key(*names):
    for name in names:
        xdotool("key", name)
        pause(0.15)


# The roles of what a player presses or types into.
CONTROL_ROLES = None


def controls_of(window):
    return [n for n in descendants(window) if n.getRole() in CONTROL_ROLES and
            n.getState().contains(pyatspi.STATE_SHOWING)]


def check_names(window, what):
    unnamed = [f"{n.getRoleName()} after {previous.getRoleName()} {previous.name!r}"
               for previous, n in zip([window] + controls_of(window), controls_of(window))
               if not n.name.strip()]
    if unnamed:
        raise Failure(f"{what}: controls without a name: {', '.join(unnamed)}")


def tab_stop(node):
    """What Tab must reach: a control, or for a row of radio buttons, one of them (the arrows
    choose within the row)."""
    if node.getRole() == pyatspi.ROLE_RADIO_BUTTON:
        return ("radio buttons in", node.parent.name if node.parent is not None else "")
    return (node.getRoleName(), node.name)


def check_tab_order(app, window, what):
    """Tab goes round every control of the window that takes the focus."""
    reachable = [n for n in controls_of(window)
                 if n.getState().contains(pyatspi.STATE_FOCUSABLE) and
                 n.getState().contains(pyatspi.STATE_SENSITIVE)]
    wanted = {tab_stop(n) for n in reachable}
    seen = set()
    # Twice round, so that a focus the program was slow to move is seen the second time.
    for _ in range(2 * len(reachable) + 3):
        pause(0.2)
        pump()
        now = focused(app)
        if now is not None:
            seen.add(tab_stop(now))
        key("Tab")
    missing = wanted - seen
    if missing:
        raise Failure(f"{what}: Tab never reaches " +
                      ", ".join(f"{role} {name!r}" for role, name in sorted(missing)))


def find_dialog(app, title, timeout=30):
    def found():
        for i in range(app.childCount):
            node = app.getChildAtIndex(i)
            if node is not None and node.name == title:
                return node
        return None
    try:
        return wait_for(f"the window {title!r}", found, timeout=timeout)
    except Failure:
        names = [app.getChildAtIndex(i).name for i in range(app.childCount)]
        raise Failure(f"no window {title!r} among {names}")


def main():
    global pyatspi, GLib, CONTROL_ROLES
    parser = argparse.ArgumentParser()
    parser.add_argument("--varnel", required=True)
    parser.add_argument("--cli", required=True)
    options = parser.parse_args()
    needs.require("/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xclip", "/usr/bin/dbus-daemon",
                  BUS_LAUNCHER, "/usr/libexec/at-spi2-registryd",
                  "/usr/lib/x86_64-linux-gnu/girepository-1.0/Atspi-2.0.typelib")
    # Looked for, not imported: pyatspi is imported once the buses it reads are up.
    for module in ("gi", "pyatspi"):
        if importlib.util.find_spec(module) is None:
            needs.require("python3:" + module)

    with tempfile.TemporaryDirectory(prefix="varnel-e2e-a11y-") as root:
        for folder in ("home", "config", "work", "runtime", "ann", "ann-config"):
            os.mkdir(os.path.join(root, folder))
        os.chmod(os.path.join(root, "runtime"), 0o700)
        work = os.path.join(root, "work")
        ann = os.path.join(root, "ann")
        e2e.ENV = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(root, "home"),
            "XDG_CONFIG_HOME": os.path.join(root, "config"),
            "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_ENABLE_HIGHDPI_SCALING": "0",
            "QT_FONT_DPI": "96",
        }
        # Ann's reply: her game holds Bob's e2-e4 and her e7-e5, mailed into a file.
        ann_env = dict(e2e.ENV, XDG_CONFIG_HOME=os.path.join(root, "ann-config"))
        for words in (["new", "ann.vrn", "--title", "Spoken game"],
                      ["options", "ann.vrn", "--method", "file", "--output", "mail.txt",
                       "--movelist", "on", "--board", "on", "--data", "on"],
                      ["move", "ann.vrn", "e2", "e4"],
                      ["move", "ann.vrn", "e7", "e5"],
                      ["send", "ann.vrn", "--note", "Your move, Bob."]):
            done = subprocess.run([options.cli] + words, cwd=ann, env=ann_env,
                                  capture_output=True, text=True, timeout=20)
            if done.returncode != 0:
                raise Failure(f"varnel-cli {' '.join(words)}: {done.stderr.strip()}")

        bus = launcher = server = program = clipboard = None
        try:
            server, display = e2e.start_xvfb()
            e2e.ENV["DISPLAY"] = display
            bus, address = start_session_bus(root)
            e2e.ENV["DBUS_SESSION_BUS_ADDRESS"] = address
            launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                        env=e2e.ENV, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
            os.environ.update({"DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": address,
                               "XDG_RUNTIME_DIR": e2e.ENV["XDG_RUNTIME_DIR"]})
            import pyatspi as atspi_module
            from gi.repository import GLib as glib_module
            pyatspi = atspi_module
            GLib = glib_module
            CONTROL_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                             pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
                             pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
                             pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST,
                             pyatspi.ROLE_TREE, pyatspi.ROLE_TABLE, pyatspi.ROLE_PAGE_TAB,
                             pyatspi.ROLE_SLIDER, pyatspi.ROLE_STATUS_BAR}

            announced = []

            def heard(event):
                try:
                    source = event.source
                    if source is not None and source.getRole() == pyatspi.ROLE_STATUS_BAR:
                        announced.append(source.name)
                except GLib.GError:
                    pass  # a window that has closed since

            pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")

            env = dict(e2e.ENV, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            program = subprocess.Popen([options.varnel], cwd=work, env=env,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            window = e2e.find_window("^Varnel$")
            pause(0.5)
            xdotool("windowfocus", "--sync", window)
            app = wait_for("the program on the accessibility bus", find_app, timeout=40)
            board = wait_for("the board's table", lambda: find_board(app))
            if not board.description:
                raise Failure("the board has no description")

            expect_names(board, square_names(START, {}), "at the start")
            main_window = find_dialog(app, "Varnel")
            if main_window.getRole() != pyatspi.ROLE_FRAME:
                raise Failure(f"the main window is a {main_window.getRoleName()}")
            check_names(main_window, "the main window")

            # Tab from control to control until the board has the focus; every stop is named.
            stops = []
            for _ in range(15):
                now = focused(app)
                if now is not None:
                    stops.append(describe(now))
                    if not now.name.strip():
                        tree = [describe(n) + " " + str(n.getState().getStates())
                                for n in descendants(main_window)]
                        raise Failure(f"Tab stops on a control without a name: {stops} {tree}")
                    if now.getRole() == pyatspi.ROLE_TABLE_CELL:
                        break
                key("Tab")
            else:
                raise Failure(f"Tab never reached the board: {stops}")
            if focused(app).name != "a1, white rook":
                raise Failure(f"the board's focus starts on {focused(app).name!r}, not a1")

            # e2-e4 from the keyboard alone.
            key("Right", "Right", "Right", "Right", "Up")
            wait_for("the focus on e2", lambda: focused(app).name == "e2, white pawn")
            key("space")
            wait_for("the pawn in the hand",
                     lambda: focused(app).name == "e2, white pawn, in the hand")
            key("Up", "Up")
            wait_for("the focus on e4", lambda: focused(app).name ==
                     "e4, empty, the piece in the hand can go here")
            key("space")
            after_e4 = ["rnbqkbnr", "pppppppp", "........", "........", "....P...",
                        "........", "PPPP.PPP", "RNBQKBNR"]
            expect_names(board, square_names(after_e4, {"e2": ", last move",
                                                         "e4": ", last move"}),
                         "after e2-e4 from the keyboard")
            wait_for("the announcement of e2-e4",
                     lambda: "White played e2-e4. Black to move." in announced)

            # The reply arrives by mail: Edit > Paste Mail, the message box closed with Enter.
            clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet", "-i",
                                          os.path.join(ann, "mail.txt")], env=e2e.ENV,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The message box of what was added is titled as the main window; it is awaited,
            # not assumed after a pause, and the menu is opened again should a loaded machine
            # have shown it too late for its key.
            boxes = []
            for _ in range(3):
                key("alt+e")
                pause(0.5)
                key("p")
                try:
                    boxes = wait_for("the message box of the paste", lambda: [
                        w for w in e2e.visible_windows("^Varnel$") if w != window], timeout=20)
                    break
                except Failure:
                    key("Escape")
            if not boxes:
                raise Failure("Edit > Paste Mail showed no message box")
            xdotool("windowfocus", "--sync", boxes[0])
            key("Return")
            wait_for("the announcement of the reply",
                     lambda: "Black played e7-e5. White to move." in announced)
            status = [n for n in descendants(main_window) if n.getRole() ==
                      pyatspi.ROLE_STATUS_BAR and n.name.startswith("Black played")]
            if not status:
                raise Failure("no status line names the reply")
            after_e5 = ["rnbqkbnr", "pppp.ppp", "........", "....p...", "....P...",
                        "........", "PPPP.PPP", "RNBQKBNR"]
            expect_names(board, square_names(after_e5, {"e7": ", last move",
                                                         "e5": ", last move"}),
                         "after the reply")
            lists = [n for n in descendants(main_window) if n.getRole() == pyatspi.ROLE_LIST and
                     n.name == "Move list"]
            if not lists:
                raise Failure("no move list to read")
            wait_for("the move list's line", lambda: lists[0].childCount == 1 and
                     lists[0].getChildAtIndex(0).name == "1. e2-e4, e7-e5")

            # Each dialog from the keyboard: everything in it named and reached with Tab.
            dialogs = [
                (("ctrl+shift+w",), "Where are the pieces?"),
                (("ctrl+shift+l",), "Last move"),
                (("alt+f", "m"), "Mail Setup"),
                (("ctrl+o",), "Mail Options"),
                (("alt+h", "l"), "SOFTWARE PRODUCT LICENSE"),
                (("alt+h", "a"), "About Varnel"),
                (("alt+h", "c"), "Varnel Help - Contents"),
            ]
            for keys, title in dialogs:
                dialog = None
                # A menu opened under a loaded machine may take the next key late: try again.
                for attempt in range(3):
                    xdotool("windowfocus", "--sync", window)
                    pause(0.3)
                    for k in keys:
                        key(k)
                        pause(0.5)
                    try:
                        dialog = find_dialog(app, title, timeout=15)
                        break
                    except Failure:
                        if attempt == 2:
                            raise
                        key("Escape")
                pause(0.5)
                check_names(dialog, title)
                check_tab_order(app, dialog, title)
                key("Escape")
                pause(0.5)
            print("the board, its squares, the announcements and every dialog read as they should")
        finally:
            for process in (program, clipboard, launcher, bus):
                if process is not None and process.poll() is None:
                    process.terminate()
                    try:
                        process.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()
            if program is not None and program.stdout is not None:
                output = program.stdout.read().decode(errors="replace").strip()
                if output:
                    print("program output:\n" + output)
            if server is not None:
                server.terminate()
                try:
                    server.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    server.kill()


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
