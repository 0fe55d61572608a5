#!/usr/bin/python3
"""The window as a screen reader meets it over AT-SPI.

Starts an X server (Xvfb), a session bus and the accessibility bus of its own,
then quendrix on a fresh demo game, and walks it with pyatspi as a screen
reader would: each control's role, name, description, states and actions in
the order they are read, a row's description after UPDATE THIS CAR (pressed
through AT-SPI), and the focus event that names the row a Down key moves to.

usage: AtSpiWalk.py QUENDRIX MAKE_DEMO_GAME VERSION

Anything missing (a tool, the accessibility bus) fails the test with what is
missing: it never passes without having walked the window.
"""

import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

TOOLS = {
    "Xvfb": "xvfb",
    "dbus-daemon": "dbus",
    "xdotool": "xdotool",
}
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TITLE = "NFS:PU - Quendrix"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return condition


def give_up(what):
    print("AtSpiWalk: " + what, file=sys.stderr, flush=True)
    sys.exit(1)


def wait_for(probe, seconds, pump=None):
    """probe() until it gives something true, pumping events meanwhile."""
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found or time.monotonic() > deadline:
            return found
        if pump:
            pump(0.05)
        else:
            time.sleep(0.05)


class Session:
    """The X server, the buses and the window, ended in the reverse order."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.processes = []
        self.env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        # Nothing of the run outside its own folder.
        self.env["HOME"] = os.path.join(scratch, "home")
        self.env["XDG_RUNTIME_DIR"] = os.path.join(scratch, "runtime")
        for folder in (self.env["HOME"], self.env["XDG_RUNTIME_DIR"]):
            os.makedirs(folder, mode=0o700)

    def start(self, command, env=None, **kwargs):
        process = subprocess.Popen(command, env=env or self.env, **kwargs)
        self.processes.append(process)
        return process

    def start_display(self):
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                   pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            give_up("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def start_session_bus(self):
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            give_up("the session bus (dbus-daemon --session) did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_accessibility_bus(self):
        """Asked for, the session bus starts it, as in a desktop session."""

        def address():
            asked = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--reply-timeout=2000",
                                    "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                   env=self.env, capture_output=True, text=True)
            return asked.stdout.strip() if asked.returncode == 0 else ""

        if not wait_for(address, 15):
            give_up("the accessibility bus did not come up: " + BUS_LAUNCHER + " answers no address on the "
                    "session bus (Debian package at-spi2-core)")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def states_of(accessible):
    import pyatspi
    held = accessible.getState()
    return {name for name in ("focusable", "focused", "enabled", "sensitive", "showing", "visible",
                              "checkable", "checked", "selectable", "selected", "active")
            if held.contains(getattr(pyatspi, "STATE_" + name.upper()))}


def actions_of(accessible):
    """Each action's name with its key binding."""
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return {}
    return {action.getName(i): action.getKeyBinding(i) for i in range(action.nActions)}


def walk(session, quendrix, version):
    # pyatspi finds the buses through the environment when it is first loaded.
    os.environ.update(session.env)
    import pyatspi
    from gi.repository import GLib

    events = []

    def pump(seconds):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.01)

    def listen(event):
        try:
            events.append((event.type, event.detail1, event.source.name, event.source.getRoleName()))
        except Exception as error:  # a source gone meanwhile
            events.append((event.type, event.detail1, None, repr(error)))

    def focused_last():
        gained = [e for e in events if e[0] == "object:state-changed:focused" and e[1] == 1]
        return gained[-1][2] if gained else None

    pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused",
                                           "object:property-change:accessible-description")

    game = os.path.join(session.scratch, "game")
    window = session.start([quendrix, game], env=dict(session.env, QT_QPA_PLATFORM="xcb",
                                                      QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))

    def frame():
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is None or application.get_process_id() != window.pid:
                continue
            for child in application:
                if child is not None and child.name == TITLE:
                    return child
        return None

    top = wait_for(frame, 40, pump)
    if not top:
        give_up("no window titled %r of quendrix (pid %d) reached the accessibility bus%s" %
                (TITLE, window.pid, "; quendrix ended with %s" % window.poll() if window.poll() is not None else ""))

    # At the start the list has the focus, and its first row is named, the
    # current one though none is selected.
    check(wait_for(lambda: focused_last() == "Boxster Édition", 15, pump),
          "at the start the focus named %r, not the first row; events: %s" % (focused_last(), events))
    check(top.getRoleName() == "frame", "the main window's role is %r, not 'frame'" % top.getRoleName())

    boxes = ["Low Speed Driving - max. 100Km/h*", "Medium Speed Driving - max. 150Km/h*",
             "Engine sabotage - The car won't start"]
    buttons = ["UPDATE THIS CAR", "RESTORE ORIG. SETTINGS", "EXIT"]
    expected = ([("list", "Opponent cars")] + [("check box", name) for name in boxes] +
                [("push button", name) for name in buttons] +
                [("label", "Quendrix"),
                 ("label", "Quendrix %s - opponent car tuning for NFS: Porsche Unleashed" % version)])
    # The background picture comes last, nameless.
    found = [(child.getRoleName(), child.name) for child in top if child is not None]
    check(found == expected + [("filler", "")],
          "the controls read in the order\n  %s\nnot\n  %s" % (found, expected + [("filler", "")]))
    controls = {child.name: child for child in top if child is not None and child.name}
    unnamed = [name for _, name in expected if name not in controls]
    if unnamed:
        give_up("%d failure(s), and the walk cannot go on without the controls named %s" % (len(failures), unnamed))
    list_ = controls["Opponent cars"]
    check({"focusable", "focused", "enabled", "showing"} <= states_of(list_),
          "the car list has the states %s" % sorted(states_of(list_)))
    for name in boxes:
        box = controls[name]
        states = states_of(box)
        check({"focusable", "enabled", "showing"} <= states and "checked" not in states,
              "the box %r has the states %s" % (name, sorted(states)))
        check(actions_of(box) == {"Toggle": "", "SetFocus": ""},
              "the box %r has the actions %s" % (name, actions_of(box)))
    for name in buttons:
        button = controls[name]
        states = states_of(button)
        check({"enabled", "showing"} <= states and "focusable" not in states,
              "the button %r has the states %s" % (name, sorted(states)))
        # Pressed through AT-SPI as by the mouse, with no key of its own.
        check(actions_of(button) == {"Press": ""}, "the button %r has the actions %s" % (name, actions_of(button)))

    cars = [("Boxster Édition", "boxster.ais: not changed"), ("Carrera 2.7 RS", "carrera.ais: not changed"),
            ("GT1 Straßenversion", "gt1.ais: not changed"), ("356 Speedster", "speedster.ais: not changed"),
            ("550 Spyder", "spyder.ais: not changed"), ("911 Turbo 3.3", "turbo.ais: not changed")]
    rows = [(row.getRoleName(), row.name, row.description) for row in list_]
    check(rows == [("list item", name, tip) for name, tip in cars],
          "the rows read\n  %s\nnot the cars with their tips\n  %s" % (rows, cars))

    # UPDATE on the second car in low speed, through AT-SPI alone: the row's
    # description, read before and so known to the reader, tells the change.
    carrera = list_[1]
    check(actions_of(carrera) == {"Toggle": ""}, "the row has the actions %s" % actions_of(carrera))
    carrera.queryAction().doAction(0)
    table = list_.queryTable()
    check(wait_for(lambda: table.isRowSelected(1), 15, pump), "the row's Toggle did not select it")
    controls[boxes[0]].queryAction().doAction(0)
    check(wait_for(lambda: "checked" in states_of(controls[boxes[0]]), 15, pump), "the low speed box was not ticked")
    backup = os.path.join(game, "GAMEDATA", "Simulation", "AICarData", "carrera.OLD")
    for button, told in (("UPDATE THIS CAR", "carrera.ais: low speed driving"),
                         ("RESTORE ORIG. SETTINGS", "carrera.ais: not changed")):
        del events[:]
        controls[button].queryAction().doAction(0)
        check(wait_for(lambda: any(e[0] == "object:property-change:accessible-description" and
                                   e[2] == "Carrera 2.7 RS" for e in events), 15, pump),
              "no description change of the row was told after %s; events: %s" % (button, events))
        pump(0.3)
        changed = [e for e in events if e[0] == "object:property-change:accessible-description"]
        check(len(changed) == 1, "%s told %d description changes, not the one: %s" % (button, len(changed), changed))
        check(carrera.description == told, "after %s the row reads %r, not %r" % (button, carrera.description, told))
        check(list_[0].description == cars[0][1], "another row's description changed: %r" % list_[0].description)
        check(os.path.exists(backup) == (button == "UPDATE THIS CAR"),
              "after %s the backup is %s" % (button, "there" if os.path.exists(backup) else "gone"))

    # The Down key on the list moves to the next car, and the focus event
    # names it.
    del events[:]
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Down"], env=session.env, check=True)
    spoken = "GT1 Straßenversion"
    check(wait_for(lambda: ("object:state-changed:focused", 1, spoken, "list item") in events, 15, pump),
          "no focus event named the row %r after Down; events: %s" % (spoken, events))
    check("focused" in states_of(list_[2]), "the row %r is not focused: %s" % (spoken, sorted(states_of(list_[2]))))
    check(table.isRowSelected(2) and not table.isRowSelected(1), "the row %r is not the selected one" % spoken)

    # Away to the first box and back: the list takes the focus, and the last
    # word is the row's.
    del events[:]
    for key in ("Tab", "shift+Tab"):
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=session.env, check=True)
    check(wait_for(lambda: focused_last() == spoken, 15, pump),
          "back on the list, the focus named %r, not the row %r; events: %s" % (focused_last(), spoken, events))

    pyatspi.Registry.deregisterEventListener(listen, "object:state-changed:focused",
                                             "object:property-change:accessible-description")
    # EXIT through AT-SPI ends the window.
    controls["EXIT"].queryAction().doAction(0)
    try:
        check(window.wait(10) == 0, "quendrix ended with %s after EXIT" % window.returncode)
    except subprocess.TimeoutExpired:
        check(False, "quendrix still runs 10 s after EXIT")


def main():
    if len(sys.argv) != 4:
        give_up("usage: AtSpiWalk.py QUENDRIX MAKE_DEMO_GAME VERSION")
    quendrix, make_demo_game, version = sys.argv[1:]
    missing = ["%s (Debian package %s)" % (tool, package) for tool, package in TOOLS.items() if not shutil.which(tool)]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER + " (Debian package at-spi2-core)")
    # Only looked for: once loaded it stays on the buses it found then.
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("pyatspi for %s (Debian package python3-pyatspi)" % sys.executable)
    if missing:
        give_up("missing: " + ", ".join(missing))
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="quendrix-atspi-") as scratch:
        subprocess.run([make_demo_game, os.path.join(scratch, "game")], check=True, stdout=subprocess.DEVNULL)
        session = Session(scratch)
        try:
            session.start_display()
            session.start_session_bus()
            session.start_accessibility_bus()
            walk(session, quendrix, version)
        finally:
            session.stop()
    print("AtSpiWalk: %d failure(s) in %.1f s" % (len(failures), time.monotonic() - started))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
