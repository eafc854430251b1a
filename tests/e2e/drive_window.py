#!/usr/bin/python3
"""Drives the built window from outside, as assistive technology would.

Starts the program in a temporary working folder that holds a client with a known stamp, finds
its window on the accessibility bus, names files through the file field, reads and answers the
message boxes, picks a version with the keyboard, saves it and checks the bytes of the client.
Runs on a desktop session of its own (with-desktop-session): DISPLAY and the session bus are set.

Usage: drive_window.py PROGRAM
"""

import os
import subprocess
import sys
import tempfile
import time
import warnings

import gi

from client_files import DifferenceFrom, MakeClient, Stamped

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The action's own get_name is hidden behind the accessible's get_name in these bindings; the
# older name still works and says so on every call.
warnings.filterwarnings("ignore", message=".*get_action_name", category=DeprecationWarning)

CAPTION = "Talmoor Version Config"
TITLE = "Talmoor Version setter."

# Each wait ends as soon as its condition holds; the limit only matters when something is wrong,
# so it is generous enough for a sanitizer build on a busy machine with two cores.
WAIT_SECONDS = 60
# A call that runs a handler which shows a modal box gets no reply until the box is dismissed.
BLOCKING_CALL_MS = 1000

HINT_VENDOR = "This, and the first digit of the next field indecates the Vendor."
HINT_MAJOR = "The first digit here, combined with the one or two before indecate the vendor."
HINT_MINOR = "This should be incramented any time items, levels, ages or mixes are changed."
HINT_BETA = "This can be any number at all."
WINDOW_COORDS = Atspi.CoordType.WINDOW


class Failure(Exception):
    pass


STARTED = time.monotonic()


def Step(text):
    print(f"e2e: {time.monotonic() - STARTED:5.1f}s {text}", flush=True)


def Expect(what, actual, expected):
    if actual == expected:
        return
    if isinstance(actual, dict) and isinstance(expected, dict):
        differences = [f"{key}: expected {expected.get(key)!r}, got {actual.get(key)!r}"
                       for key in expected.keys() | actual.keys()
                       if expected.get(key) != actual.get(key)]
        raise Failure(f"{what}: " + "; ".join(sorted(differences)))
    raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


def WaitUntil(what, probe, program, seconds=WAIT_SECONDS):
    """Polls probe until it gives a true value and returns that value; fails at once when the
    program has ended meanwhile, rather than when the time is up."""
    deadline = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise Failure(f"the program ended with status {program.returncode} "
                          f"while the test waited for {what}")
        try:
            value = probe()
            if value:
                return value
        except GLib.Error as error:  # an object that went away while it was looked at
            last_error = error
        time.sleep(0.05)
    cause = f" ({last_error})" if last_error else ""
    raise Failure(f"{what}: not seen within {seconds}s{cause}")


def Children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def FindAll(node, wanted):
    """The nodes below node, depth first, for which wanted is true. The item lists of combo boxes
    are not walked: a hundred items each, and never what is looked for."""
    for child in Children(node):
        if child is None:
            continue
        if wanted(child):
            yield child
        if child.get_role() != Atspi.Role.COMBO_BOX:
            yield from FindAll(child, wanted)


def Find(node, wanted):
    return next(FindAll(node, wanted), None)


def Has(node, state):
    return node.get_state_set().contains(state)


def IsRole(role, name=None, description=None):
    def Wanted(node):
        return (node.get_role() == role and (name is None or node.get_name() == name) and
                (description is None or node.get_description() == description))
    return Wanted


def Text(node):
    return Atspi.Text.get_text(node, 0, -1)


def Briefly(call):
    """Makes an AT-SPI call whose reply may wait for a modal box: after a short time the call is
    left to finish on its own, and the caller looks for the box instead."""
    Atspi.set_timeout(BLOCKING_CALL_MS, -1)
    try:
        call()
    except GLib.Error as error:
        if "Did not receive a reply" not in str(error):
            raise
    finally:
        Atspi.set_timeout(-1, -1)


def DoAction(node, action):
    names = [node.get_action_name(i) for i in range(node.get_n_actions())]
    if action not in names:
        raise Failure(f"{node.get_role_name()} {node.get_name()!r} has no action {action!r}, "
                      f"only {names}")
    Briefly(lambda: node.do_action(names.index(action)))


def Keys(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


class TWindow:
    """The program's window on the accessibility bus, and the controls the test works with."""

    def __init__(self, program):
        self.Program = program
        desktop = Atspi.get_desktop(0)
        # Every value straight from the program, never from a cache that might lag behind it.
        desktop.set_cache_mask(Atspi.Cache.NONE)
        self.App = self.WaitUntil("the program on the accessibility bus",
                                  lambda: next((app for app in Children(desktop)
                                                if app and app.get_process_id() == program.pid),
                                               None))
        self.App.set_cache_mask(Atspi.Cache.NONE)
        self.Frame = self.WaitUntil(f"a window captioned {CAPTION!r}",
                                    lambda: next((node for node in Children(self.App)
                                                  if node and node.get_name() == CAPTION), None))
        # Each selector by its own name and its hint; the item it shows is its text.
        self.FileField = self.Control("file field", Atspi.Role.TEXT, name="Executable file")
        self.RadBeta = self.Control("Beta", Atspi.Role.RADIO_BUTTON, name="Beta")
        self.RadRelease = self.Control("Release", Atspi.Role.RADIO_BUTTON, name="Release")
        self.Label = self.Control("version label", Atspi.Role.LABEL)
        self.Save = self.Control("Save", Atspi.Role.PUSH_BUTTON, name="Save")
        self.Browse = self.Control("browse button", Atspi.Role.PUSH_BUTTON, name="Browse")
        self.Vendor = self.Selector("Release vendor", HINT_VENDOR)
        self.Major = self.Selector("Release major", HINT_MAJOR)
        self.Minor = self.Selector("Release minor", HINT_MINOR)
        self.BetaSelectors = [self.Selector("Beta major", HINT_BETA),
                              self.Selector("Beta minor", HINT_BETA)]
        # Major left of minor.
        Expect("beta selectors left to right",
               [node.get_name() for node in sorted(
                   self.BetaSelectors, key=lambda node: node.get_position(WINDOW_COORDS).x)],
               ["Beta major", "Beta minor"])

    def WaitUntil(self, what, probe):
        return WaitUntil(what, probe, self.Program)

    def Control(self, what, role, **properties):
        found = Find(self.Frame, IsRole(role, **properties))
        if not found:
            raise Failure(f"{CAPTION!r} holds no {what} ({self.Outline()})")
        return found

    def Selector(self, name, hint):
        return self.Control(name, Atspi.Role.COMBO_BOX, name=name, description=hint)

    def Outline(self):
        return ", ".join(f"{node.get_role_name()} {node.get_name()!r}"
                         for node in Children(self.Frame))

    def Alert(self, caption):
        """The message box with that caption, once it shows."""
        return self.WaitUntil(f"a box captioned {caption!r}",
                         lambda: Find(self.App, IsRole(Atspi.Role.ALERT, name=caption)))

    def AnyAlert(self):
        return Find(self.App, IsRole(Atspi.Role.ALERT))

    def SelectorTexts(self):
        """What the release and beta selectors show, and whether they show at all."""
        return {
            "release": [Text(node) for node in (self.Vendor, self.Major, self.Minor)],
            "beta": [Text(node) for node in self.BetaSelectors],
            "release showing": [Has(node, Atspi.StateType.SHOWING)
                                for node in (self.Vendor, self.Major, self.Minor)],
            "beta showing": [Has(node, Atspi.StateType.SHOWING) for node in self.BetaSelectors],
        }

    def State(self):
        """The state a user sees, in one value that a check compares and a failure prints."""
        return {
            "label": self.Label.get_name(),
            "file": Text(self.FileField),
            "beta enabled": Has(self.RadBeta, Atspi.StateType.ENABLED),
            "release enabled": Has(self.RadRelease, Atspi.StateType.ENABLED),
            "beta checked": Has(self.RadBeta, Atspi.StateType.CHECKED),
            "release checked": Has(self.RadRelease, Atspi.StateType.CHECKED),
            "save enabled": Has(self.Save, Atspi.StateType.ENABLED),
            **self.SelectorTexts(),
        }

    def ExpectState(self, what, **expected):
        state = self.State()
        actual = {key: state[key] for key in expected}
        Expect(what, actual, expected)

    def NameFile(self, path):
        """Puts a path into the file field in one change, as a drop or a pasted path does; typed
        key by key, every partial path would bring a box of its own."""
        Briefly(lambda: Atspi.EditableText.set_text_contents(self.FileField, path))

    def AnswerBox(self, caption, text, by_key=False):
        """Checks the box that shows, presses its OK button (through the bus, or with the Return
        key once the box has the keyboard, as a user does) and waits until it is gone."""
        box = self.Alert(caption)
        labels = [node.get_name() for node in FindAll(box, IsRole(Atspi.Role.LABEL))]
        if text not in labels:
            raise Failure(f"box {caption!r}: expected the text {text!r}, it shows {labels!r}")
        buttons = list(FindAll(box, IsRole(Atspi.Role.PUSH_BUTTON)))
        Expect(f"buttons of the box {caption!r}", [node.get_name() for node in buttons], ["OK"])
        if by_key:
            self.WaitUntil(f"the box {caption!r} active", lambda: Has(box, Atspi.StateType.ACTIVE))
            Keys("Return")
        else:
            DoAction(buttons[0], "Press")
        self.WaitUntil(f"the box {caption!r} closed", lambda: not self.AnyAlert())

    def Pick(self, selector, *keys):
        """Opens a selector's list, moves through it with the keys and takes the item with
        Return, as a user does with the keyboard. The keys go to the window that has the
        keyboard, which passes them on to the open list."""
        ActivateWindow(self.Program)
        DoAction(selector, "Press")
        self.WaitUntil("the selector's list open",
                       lambda: Has(selector, Atspi.StateType.EXPANDED))
        Keys(*keys, "Return")
        self.WaitUntil("the selector's list closed",
                       lambda: not Has(selector, Atspi.StateType.EXPANDED))


def ExpectBytes(path, expected):
    difference = DifferenceFrom(path, expected)
    if difference:
        raise Failure(difference)


def ActivateWindow(program):
    """Makes the program's window the one that takes the keys, and waits until it is."""
    # Its complaint that the window manager keeps no desktop number for the window is no fault.
    result = subprocess.run(["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                             str(program.pid), "--name", f"^{CAPTION}$", "windowactivate",
                             "--sync"], capture_output=True, text=True, timeout=WAIT_SECONDS)
    if result.returncode != 0:
        raise Failure(f"could not activate the window: {result.stderr.strip()}")


def TaskBarTitle(program):
    """The name task bars show for the window: its icon name (_NET_WM_ICON_NAME)."""
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                            str(program.pid), "--name", f"^{CAPTION}$"], capture_output=True,
                           text=True, timeout=WAIT_SECONDS, check=True)
    window = found.stdout.split()[0]
    shown = subprocess.run(["xprop", "-id", window, "-notype", "_NET_WM_ICON_NAME"],
                           capture_output=True, text=True, check=True).stdout
    # _NET_WM_ICON_NAME = "Talmoor Version setter."
    return shown.partition("=")[2].strip().strip('"')


def CloseWindow(program):
    """Closes the window as a user does (Alt+F4 through the window manager) and waits for the
    program to end on its own."""
    ActivateWindow(program)
    Keys("alt+F4")
    try:
        return program.wait(timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after its window was closed")


def Drive(program_path, folder):
    client = os.path.join(folder, "client.exe")
    original = MakeClient(client, 12345, -24690)
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    log_path = os.path.join(os.path.dirname(folder), "program.log")
    with open(log_path, "wb") as log:
        program = subprocess.Popen([program_path], cwd=folder, env=environment, stdout=log,
                                   stderr=subprocess.STDOUT)
    try:
        DriveProgram(program, folder, client, original)
    except BaseException:
        if program.poll() is None:
            program.kill()
            program.wait()
        with open(log_path, "rb") as log:
            sys.stderr.write(log.read().decode(errors="replace"))
        raise


def DriveProgram(program, folder, client, original):
    window = TWindow(program)
    Step(f"found the window {CAPTION!r}")
    # A screen reader announces a window by its role; the panels only group the selectors.
    Expect("the window's role", window.Frame.get_role(), Atspi.Role.FRAME)
    Expect("roles inside the window", sorted(node.get_role_name() for node in
                                             FindAll(window.Frame, lambda node: node.get_role() in
                                                     (Atspi.Role.FRAME, Atspi.Role.PANEL))),
           ["panel", "panel"])
    Expect("the task bar's name for the window", TaskBarTitle(program), TITLE)
    window.ExpectState("start state", label="Ver: 1.00.0", file="game.exe",
                       **{"beta enabled": False, "release enabled": False, "beta checked": False,
                          "release checked": True, "save enabled": True,
                          "release showing": [False] * 3, "beta showing": [False] * 2})
    # On a desktop the new window gets the keyboard, and in it the first control that takes it.
    window.WaitUntil("the keyboard on Save", lambda: Has(window.Save, Atspi.StateType.FOCUSED))
    start = window.State()

    # A file that is not there: the box, and nothing else changes.
    window.NameFile("missing.exe")
    window.AnswerBox("Failed", "Could not open game.exe file.")
    Expect("after a failed read", window.State(), dict(start, file="missing.exe"))
    Expect("files in the working folder", sorted(os.listdir(folder)), ["client.exe"])
    Step("a missing file gives the open failure and changes nothing")

    # The client: the box first, and only once it is dismissed do the controls follow the stamp.
    window.NameFile(client)
    window.Alert("File OK")
    Expect("while the box shows", window.State(), dict(start, file=client))
    window.AnswerBox("File OK", "File version looks okay.")
    window.WaitUntil("the radio buttons enabled",
                     lambda: Has(window.RadBeta, Atspi.StateType.ENABLED))
    window.ExpectState("after reading release 12.34.5", label="Ver: 12.34.5",
                       release=["12", "34", "5"],
                       **{"beta enabled": True, "release enabled": True, "beta checked": False,
                          "release checked": True, "release showing": [True] * 3,
                          "beta showing": [False] * 2})
    Step("reading the client shows its version")
    TakeFocusOneByOne(window, [window.Vendor, window.Major, window.Minor])

    window.Pick(window.Vendor, "Down", "Down")
    window.Pick(window.Minor, "Up")
    window.ExpectState("after picking 14.34.4", label="Ver: 14.34.4", release=["14", "34", "4"])
    Step("picking with the keyboard rebuilds the label")

    before_save = window.State()
    DoAction(window.Save, "Press")
    window.AnswerBox("Complete", "File Version update success.", by_key=True)
    Expect("after Save", window.State(), before_save)
    Step("Save reports success and changes no control")

    beta = os.path.join(folder, "beta.exe")
    beta_original = MakeClient(beta, 999, -1998)
    AccessibilityWhileTheBoxIsUp(window, beta, beta_original)
    AccessibilityToggleAndPress(window, beta, beta_original)
    TypingWhileTheListSuggests(window)
    ClicksLandWhereAimed(window, os.path.join(os.path.dirname(folder), "siblings"))

    status = CloseWindow(program)
    Expect("the program's exit status", status, 0)
    # 14.34.4 is release number 14344; its check value is minus twice that.
    ExpectBytes(client, Stamped(original, 14344, -28688))
    ExpectBytes(beta, Stamped(beta_original, 14344, -28688))
    Expect("files in the working folder", sorted(os.listdir(folder)), ["beta.exe", "client.exe"])
    Step("only the eight stamp bytes changed, to 14344 and -28688")


def TakeFocusOneByOne(window, selectors):
    """Each shown selector takes the keyboard when the accessibility bus asks it to."""
    for selector in selectors:
        name = selector.get_name()
        Expect(f"grab_focus on {name!r}", Atspi.Component.grab_focus(selector), True)
        window.WaitUntil(f"the keyboard on {name!r}",
                         lambda: Has(selector, Atspi.StateType.FOCUSED))
    Step("the selectors shown take the keyboard through the accessibility bus: "
         + ", ".join(selector.get_name() for selector in selectors))


def AccessibilityWhileTheBoxIsUp(window, beta, beta_original):
    """While the box of a read is up, Save's Press, a radio button's Toggle and a new text for
    the field, all through the accessibility bus, change nothing: no write, no second read."""
    before = window.State()
    window.NameFile(beta)
    window.Alert("File OK")
    DoAction(window.Save, "Press")
    DoAction(window.RadBeta, "Toggle")
    Briefly(lambda: Atspi.EditableText.set_text_contents(window.FileField, "missing.exe"))
    Expect("while the box shows, after the refused roads", window.State(),
           dict(before, file=beta))
    Expect("boxes up", [node.get_name() for node in FindAll(window.App,
                                                            IsRole(Atspi.Role.ALERT))],
           ["File OK"])
    ExpectBytes(beta, beta_original)
    window.AnswerBox("File OK", "File version looks okay.")
    window.WaitUntil("the beta panel shown",
                     lambda: Has(window.BetaSelectors[0], Atspi.StateType.SHOWING))
    window.ExpectState("after reading beta 9.99b", label="Ver: 9.99b", beta=["9", "99b"],
                       file=beta, **{"beta checked": True, "release checked": False,
                                     "release showing": [False] * 3,
                                     "beta showing": [True] * 2})
    Step("Press, Toggle and a new text are refused while a box is up")
    TakeFocusOneByOne(window, window.BetaSelectors)
    HiddenSelectorsRefuse(window, [window.Vendor, window.Major, window.Minor])


def HiddenSelectorsRefuse(window, hidden):
    """The selectors of the hidden panel offer no action and refuse the keyboard: a screen
    reader cannot change a version nobody sees."""
    before = window.State()
    for selector in hidden:
        name = selector.get_name()
        Expect(f"{name!r} showing", Has(selector, Atspi.StateType.SHOWING), False)
        Expect(f"actions of the hidden {name!r}", selector.get_n_actions(), 0)
        Expect(f"grab_focus on the hidden {name!r}", Atspi.Component.grab_focus(selector), False)
        Expect(f"the keyboard on the hidden {name!r}", Has(selector, Atspi.StateType.FOCUSED),
               False)
    Expect("after the hidden selectors were asked", window.State(), before)
    Step("the hidden selectors offer nothing and refuse the keyboard: "
         + ", ".join(selector.get_name() for selector in hidden))


def AccessibilityToggleAndPress(window, beta, beta_original):
    """Release checked through the accessibility bus switches the panels and the label as a
    click does, and Save's Press writes what the label shows."""
    DoAction(window.RadRelease, "Toggle")
    window.WaitUntil("the release panel shown",
                     lambda: Has(window.Vendor, Atspi.StateType.SHOWING))
    window.ExpectState("after Release's Toggle", label="Ver: 14.34.4",
                       release=["14", "34", "4"],
                       **{"beta checked": False, "release checked": True,
                          "release showing": [True] * 3, "beta showing": [False] * 2})
    ExpectBytes(beta, beta_original)
    DoAction(window.Save, "Press")
    window.AnswerBox("Complete", "File Version update success.")
    Step("Release's Toggle switches the panels and the label, and Save writes that version")


def TypingWhileTheListSuggests(window):
    """The client's name typed key by key where the list suggests names (the folder's own files):
    each key's box comes active with the keyboard on its OK button, so that Return answers it,
    and a key typed while the box is up goes nowhere; the field ends as typed."""
    Briefly(lambda: Atspi.Component.grab_focus(window.FileField))
    window.WaitUntil("the keyboard in the field",
                     lambda: Has(window.FileField, Atspi.StateType.FOCUSED))
    Keys("ctrl+a", "BackSpace")
    window.AnswerBox("Failed", "Could not open game.exe file.", by_key=True)
    typed = ""
    for key, character in [("c", "c"), ("l", "l"), ("i", "i"), ("e", "e"), ("n", "n"),
                           ("t", "t"), ("period", "."), ("e", "e"), ("x", "x"), ("e", "e")]:
        Keys(key)
        typed += character
        caption = "File OK" if typed == "client.exe" else "Failed"
        box = window.Alert(caption)
        ok = window.WaitUntil(f"the OK button of the box after {typed!r}",
                              lambda: Find(box, IsRole(Atspi.Role.PUSH_BUTTON, name="OK")))
        window.WaitUntil(f"the keyboard on OK in the box after {typed!r}",
                         lambda: Has(ok, Atspi.StateType.FOCUSED))
        if typed == "c":
            # Meant for the field, but a box is up: it goes nowhere.
            Keys("period")
        window.AnswerBox(caption, "File version looks okay." if caption == "File OK"
                         else "Could not open game.exe file.", by_key=True)
        Expect(f"the field after {typed!r}", Text(window.FileField), typed)
    # The last key named the client: no list comes back once its box has gone, and Escape
    # changes nothing.
    Keys("Escape")
    Expect("the field after Escape", Text(window.FileField), "client.exe")
    Step("typed key by key with the list suggesting, each box took the keyboard and a key "
         "typed while it was up went nowhere")


def Click(node, program):
    """A real click of the mouse near the bottom right corner of a control, through the X
    server; the window is activated first, as a user's first click would."""
    ActivateWindow(program)
    extents = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", "--sync", str(extents.x + extents.width - 6),
                    str(extents.y + extents.height - 5), "click", "1"], check=True)


def VisibleWindowsBelow(program, node):
    """The program's windows shown right below a control: its suggestion list, when it is up."""
    extents = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                            "--name", ""], capture_output=True, text=True)
    below = []
    for window in found.stdout.split():
        shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True).stdout
        geometry = dict(line.split("=", 1) for line in shown.split())
        if (abs(int(geometry.get("Y", -1000)) - (extents.y + extents.height)) <= 4 and
                abs(int(geometry.get("X", -1000)) - extents.x) <= 4):
            below.append(window)
    return below


def TypeIntoTheField(window, key):
    """Types one key at the end of the field's text."""
    ActivateWindow(window.Program)
    Briefly(lambda: Atspi.Component.grab_focus(window.FileField))
    window.WaitUntil("the keyboard in the field",
                     lambda: Has(window.FileField, Atspi.StateType.FOCUSED))
    Keys("End", key)


def ClicksLandWhereAimed(window, siblings):
    """Real clicks with clients whose names share a prefix: once a client has been read no
    suggestion list covers the controls, and a click on the vendor selector opens it rather
    than picking a sibling; with the list up over a path that names no file, one click on Save
    closes the list and saves (here: fails to open that path) in the same click."""
    os.mkdir(siblings)
    clients = {name: MakeClient(os.path.join(siblings, name), 12345, -24690)
               for name in ("game.exe", "game.exe.bak", "game.exe.old")}
    game = os.path.join(siblings, "game.exe")
    # The last key names the client, while the list suggests it and its siblings.
    window.NameFile(game[:-1])
    window.AnswerBox("Failed", "Could not open game.exe file.")
    TypeIntoTheField(window, "e")
    window.AnswerBox("File OK", "File version looks okay.", by_key=True)
    window.WaitUntil("the release panel shown",
                     lambda: Has(window.Vendor, Atspi.StateType.SHOWING))
    Click(window.Vendor, window.Program)
    window.WaitUntil("the vendor's list open by a click",
                     lambda: Has(window.Vendor, Atspi.StateType.EXPANDED))
    Keys("Escape")
    window.WaitUntil("the vendor's list closed",
                     lambda: not Has(window.Vendor, Atspi.StateType.EXPANDED))
    Expect("the field after a click on the vendor", Text(window.FileField), game)
    Expect("boxes after a click on the vendor", window.AnyAlert(), None)
    Step("after a read no list covers the controls: a click on the vendor opens it")

    TypeIntoTheField(window, "period")
    window.AnswerBox("Failed", "Could not open game.exe file.", by_key=True)
    window.WaitUntil("the suggestion list up for a path that names no file",
                     lambda: VisibleWindowsBelow(window.Program, window.FileField))
    Click(window.Save, window.Program)
    window.AnswerBox("Failed", "Could not open game.exe file.")
    Expect("the field after the click on Save", Text(window.FileField), game + ".")
    Expect("files beside the siblings", sorted(os.listdir(siblings)), sorted(clients))
    for name, data in clients.items():
        ExpectBytes(os.path.join(siblings, name), data)
    Step("with the list up, one click on Save closed it and saved")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="talmoor-e2e-") as scratch:
        folder = os.path.join(scratch, "work")
        os.mkdir(folder)
        try:
            Drive(os.path.abspath(sys.argv[1]), folder)
        except Failure as failure:
            sys.exit(f"e2e: FAILED: {failure}")


if __name__ == "__main__":
    main()
