#!/usr/bin/env python3
"""quendrix-cli's completion as a user meets it: keys typed into a real
interactive bash on a terminal, Tab among them, then Enter. quendrix-cli is a
function there that prints the words it was given, so the line that readline
and the completion made is seen as the program would get it.

usage: CompleteInBash.py BASH_COMPLETION_LIBRARY COMPLETION_FILE WORK_FOLDER
WORK_FOLDER holds the demo game "My Game"; it is the home and the current
folder of the shell.
"""
import os
import pty
import re
import select
import sys
import time

library, completion, work = sys.argv[1:4]
game = os.path.join(work, "My Game")

# (what is typed, with \t for Tab; the words quendrix-cli gets)
CASES = [
    # A game folder with a space, quoted, escaped, or under ~.
    (f'update "{game}" --mode low car\t\r', ["update", game, "--mode", "low", "carrera.ais"]),
    ("update My\\ Game --mode low spe\t\r", ["update", "My Game", "--mode", "low", "speedster.ais"]),
    ("status ~/My\\ Game gt\t\r", ["status", "~/My Game".replace("~", work), "gt1.ais"]),
    (f"restore '{game}/Porsche.exe' tu\t\r", ["restore", game + "/Porsche.exe", "turbo.ais"]),
    # The game itself: the folder with its space, then Porsche.exe in it.
    ("list My\\ Ga\tPorsche.e\t\r", ["list", "My Game/Porsche.exe"]),
    (f'list "{work}/My Ga\tPorsche.e\t\r', ["list", game + "/Porsche.exe"]),
    # --mode=VALUE is one word to complete, not split at =.
    ("update My\\ Game --mode=m\t carrera.ais\r", ["update", "My Game", "--mode=medium", "carrera.ais"]),
    ("update My\\ Game --mode=sab\t --all\r", ["update", "My Game", "--mode=sabotage", "--all"]),
    ("update My\\ Game --mode s\t 1\r", ["update", "My Game", "--mode", "sabotage", "1"]),
]

pid, fd = pty.fork()
if pid == 0:
    os.chdir(work)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work, "TERM": "dumb",
           "PS1": "$ ", "INPUTRC": "/dev/null", "LC_ALL": "C.UTF-8"}
    os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)

output = b""


def read_for(seconds, until=None):
    global output
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                return False
            if not chunk:
                return False
            output += chunk
            if until and re.search(until, output):
                return True
    return False


def send(text):
    os.write(fd, text.encode())


send(f"source '{library}'; source '{completion}'\r")
send("quendrix-cli() { printf 'WORDS:'; printf '[%s]' \"$@\"; printf ':END\\n'; }\r")
send("echo READY\r")
if not read_for(20, rb"\nREADY"):
    sys.exit("FAIL: the interactive bash did not start: " + output.decode(errors="replace"))

failures = 0
for typed, expected in CASES:
    output = b""
    send("quendrix-cli ")
    # Tab by Tab, with time for the completion between them.
    for piece in re.split(r"(\t)", typed):
        send(piece)
        if piece == "\t":
            read_for(0.6)
    found = read_for(10, rb"WORDS:.*?:END")
    match = re.search(rb"WORDS:(.*?):END", output)
    got = re.findall(r"\[(.*?)\]", match.group(1).decode()) if match else None
    if got != expected:
        failures += 1
        print(f"FAIL: typing {typed!r} gave {got}, not {expected}", file=sys.stderr)
        # A line left unfinished would spoil the next case.
        send("\x03")
        read_for(0.5)

send("exit\r")
read_for(2)
sys.exit(1 if failures else 0)
