#!/usr/bin/env python3
"""Keeps the texts users read in step with the programs' own help.

The help that quendrix-cli prints (--help, COMMAND --help) is the source:
its usage lines, the fields of a result line, the values of BACKUP and of
status's STATE, and the exit status must read the same in the manual pages
(packaging/*.scd), in README.md and the page it links for the rest of the
command line (docs/command-line.md), and in the Windows zip's README.txt.in.
The window's --help and its manual page name the same options.
Each command's entry in the manual (with the sections it points to, and
those every command shares) keeps up with that command's help: the texts it
quotes, the places and the bounds it names, and the exit status it tells
for itself; the window's manual page tells what the window's help quotes.

usage: HelpTexts.py SOURCE_FOLDER QUENDRIX_CLI [QUENDRIX]
"""
import re
import subprocess
import sys

source, cli = sys.argv[1], sys.argv[2]
window = sys.argv[3] if len(sys.argv) > 3 else None
failures = 0


def fail(text):
    global failures
    failures += 1
    print("FAIL: " + text, file=sys.stderr)


def read(path):
    return open(f"{source}/{path}", encoding="utf-8").read()


def flat(text):
    """Whitespace runs as one space, so that line breaks do not count."""
    return re.sub(r"\s+", " ", text).strip()


def plain(scd):
    """An scdoc text without its bold and underline marks, its escapes undone."""
    return re.sub(r"\\(.)|[*_]", lambda m: m.group(1) or "", scd)


def help_of(*command):
    run = subprocess.run([cli, *command, "--help"], stdout=subprocess.PIPE, text=True)
    if run.returncode != 0:
        fail(f"quendrix-cli {' '.join(command)} --help exits with {run.returncode}")
    return run.stdout


def section(scd, name):
    match = re.search(rf"^# {name}\n(.*?)(?=^# |\Z)", scd, re.S | re.M)
    return match.group(1) if match else ""


def same(what, a_name, a, b_name, b):
    if a != b:
        fail(f"{what}: {a_name} says {sorted(a) if isinstance(a, set) else a}, "
             f"{b_name} says {sorted(b) if isinstance(b, set) else b}")


general = help_of()
commands = {name: help_of(name) for name in ("list", "status", "update", "restore", "games")}
manual = read("packaging/quendrix-cli.1.scd")
readme = read("README.md")
cli_page = read("docs/command-line.md")
zip_readme = read("packaging/README.txt.in")

# Usage: the general help's lines are the manual's SYNOPSIS and the README's
# block of calls; each command's own usage line is among them.
usage = [re.sub(r"^(usage:)?\s*", "", line) for line in general.split("\n\n")[0].splitlines()]
synopsis = [flat(plain(line)) for line in section(manual, "SYNOPSIS").splitlines() if line.strip()]
same("the calls", "quendrix-cli --help", usage, "the manual's SYNOPSIS", synopsis)
readme_calls = re.search(r"^```\n(quendrix-cli list GAME\n.*?)^```$", readme, re.S | re.M)
same("the calls", "quendrix-cli --help", usage, "README.md",
     readme_calls.group(1).splitlines() if readme_calls else [])
for name, text in commands.items():
    line = text.splitlines()[0].removeprefix("usage: ")
    if line not in usage:
        fail(f"quendrix-cli {name} --help: its usage \"{line}\" is not among the general help's")
    if f"quendrix-cli {name}" not in zip_readme:
        fail(f"README.txt.in shows no quendrix-cli {name}")
headers = set(re.findall(r"^\*([a-z]+)\*", section(manual, "COMMANDS"), re.M))
same("the commands", "quendrix-cli --help", {u.split()[1] for u in usage if u.split()[1].isalpha() and u.split()[1].islower()},
     "the manual's COMMANDS", headers)

# The fields of a result line, in their order.
fields = ["ROW", "FILE", "NAME", "BACKUP"]
same("the fields", "list --help", re.findall(r"^  ([A-Z]+) ", commands["list"], re.M), "the list", fields)
same("the fields", "the manual's OUTPUT", re.findall(r"^\t_([A-Z]+)_$", section(manual, "OUTPUT"), re.M),
     "list --help", fields)
if "ROW, FILE, NAME and BACKUP" not in flat(zip_readme):
    fail("README.txt.in does not name the fields ROW, FILE, NAME and BACKUP")
if "`ROW FILE NAME BACKUP`" not in readme:
    fail("README.md does not name the fields ROW FILE NAME BACKUP")

# The values of BACKUP: quoted in the help, bold in the manual, in backticks
# in the README, as they stand in README.txt.in.
backup_help = re.search(r"^  BACKUP (.*?)\n(?=\S)", commands["list"], re.S | re.M).group(1)
backup_values = {flat(v) for v in re.findall(r'"([^"]+)"', backup_help) if not v.startswith(" (")}
backup_entry = re.search(r"^\t_BACKUP_\n(.*?)(?=\n\n)", section(manual, "OUTPUT"), re.S | re.M)
manual_values = {flat(plain(v)) for v in re.findall(r"\*(?:[^*]|\*_TEXT_\*)+?\*(?=[\s,.;]|$)",
                                                      backup_entry.group(1) if backup_entry else "")}
manual_values.discard("status")
same("the values of BACKUP", "list --help", backup_values, "the manual", manual_values)
readme_backup = re.search(r"BACKUP is `yes`.*?\n- ", readme, re.S)
same("the values of BACKUP", "list --help", backup_values, "README.md",
     set(flat(v) for v in re.findall(r"`([^`]+)`", readme_backup.group(0))) if readme_backup else set())
for value in backup_values:
    if value not in flat(zip_readme) and value not in ("yes", "no"):
        fail(f"README.txt.in does not name the BACKUP value \"{value}\"")
notes = {v.strip() for v in re.findall(r'"( \([^"]+\))"', backup_help)}
for note in notes:
    if note not in flat(plain(section(manual, "OUTPUT"))):
        fail(f"the manual does not name the note {note}")

# The states of status: the first column of its help's table, the entries of
# the manual's status, the list of the command line's page.
table = re.search(r"^Tells for each car.*?:\n(.*?)\n(?=\S)", commands["status"], re.S | re.M).group(1)
states = set()
for line in re.findall(r"^  (\S.*?)(?:  |$)", table, re.M):
    states |= {v.strip() for v in line.split(", ")}
status_entry = re.search(r"^\*status\* _GAME_.*?(?=^\*update\*)", section(manual, "COMMANDS"), re.S | re.M)
manual_states = set()
for line in re.findall(r"^\t\*(.*)$", status_entry.group(0) if status_entry else "", re.M):
    manual_states |= {flat(plain("*" + v.strip())) for v in line.split(", ")}
same("the states of status", "status --help", states, "the manual", manual_states)
page_status = re.search(r"^`status` prints the list's lines.*?\n\n(.*?)\n\n", cli_page, re.S | re.M)
page_states = set()
for item in re.findall(r"^- ((?:`[^`]+`|[^`:])*):", page_status.group(1) if page_status else "", re.M):
    page_states |= {flat(v) for v in re.findall(r"`([^`]+)`", item) if not v.startswith("+")}
same("the states of status", "status --help", states, "docs/command-line.md", page_states)
readme_bullet = re.search(r"^- `status` prints the same lines.*?(?=^- |\n\n)", readme, re.S | re.M)
readme_states = {part for v in re.findall(r"`([^`]+)`", readme_bullet.group(0) if readme_bullet else "")
                 if v != "status" for part in v.split("+")}
if not readme_states or not readme_states <= states:
    fail(f"README.md names as states of status {sorted(readme_states)}, not among {sorted(states)}")

# The exit status: one sentence, the same in every help of a car command, in
# the README and in README.txt.in; the manual's entries say each part.
exit_match = re.search(r"Exit status: (0 when .*?)\.(?:\s|$)", flat(general))
exit_sentence = exit_match.group(1) if exit_match else ""
if not exit_sentence:
    fail("quendrix-cli --help tells no exit status")
for name in ("list", "update", "restore"):
    if f"Exit status: {exit_sentence}." not in flat(commands[name]):
        fail(f"quendrix-cli {name} --help tells another exit status than --help")
for where, text in (("README.md", readme), ("README.txt.in", zip_readme)):
    if f"Exit status: {exit_sentence}." not in flat(text):
        fail(f"{where} tells another exit status than quendrix-cli --help: \"{exit_sentence}\"")
parts = dict(re.findall(r"([012]) (?:when|for) (.*?)(?=, [012] (?:when|for) |$)", exit_sentence))
entries = dict(re.findall(r"^\*([012])\*\n\t(.*?)(?:;|\.)(?:\s|$)", section(manual, "EXIT STATUS"), re.S | re.M))
same("the exit status codes", "quendrix-cli --help", set(parts), "the manual", set(entries))
for code, text in entries.items():
    words = flat(plain(text))
    words = words[0].lower() + words[1:]
    if code in parts and parts[code] != words:
        fail(f"exit status {code}: the manual says \"{words}\", quendrix-cli --help \"{parts[code]}\"")
if "0 when a game was found and 1 when none was" not in flat(general) or \
        "0 when a game was found, 1 when none was" not in flat(commands["games"]):
    fail("the help of games and the general help tell games' exit status differently")

# Each command's manual entry against its help. The entry's words are its
# own, those of the sections it points to ("see *BACKUPS*") and those every
# command shares (OPTIONS, OUTPUT, EXIT STATUS).
def entry(name):
    match = re.search(rf"^\*{name}\*.*?(?=^\*[a-z]+\*|\Z)", section(manual, "COMMANDS"), re.S | re.M)
    return match.group(0) if match else ""


def quoted(text):
    """The texts a help quotes: in double quotes, and the calls in single quotes."""
    text = flat(text)
    return {q.strip() for q in re.findall(r'"([^"]+)"', text) + re.findall(r"'(quendrix[^']*)'", text)}


def places(text):
    """The folders and variables named: ~/..., $NAME, and the capitalised names
    of launchers and folders inside a sentence (Lutris, Program Files)."""
    # The usage line aside, and a paragraph's end taken for a sentence's.
    text = flat(". ".join(text.split("\n\n")[1:]))
    named = set(re.findall(r"(?:~/|\$(?=[A-Z]))[\w.*/()-]*[\w*]", text))
    named |= set(re.findall(r"(?:(?<=[a-z,] )|(?<=\())(?!GAME|CAR|TEXT|STATE|OLD)[A-Z][\w.-]*\w", text))
    return named


def bounds(text):
    """The numbers of things and times: "30 bytes", "two seconds", "half a second"."""
    return {(n, unit.rstrip("s")) for n, unit in re.findall(
        r"\b(\d[\d,]*|two|three|four|five|half a|a set number of)[ -](seconds?|folders?|bytes?|ms)\b", flat(text))}


def own_exit(help_text):
    """The exit status a command's help tells in words of its own, code by code."""
    codes = {}
    for sentence in re.findall(r"Exit status[^:.]*: (0 when .*?)\.(?:\s|$)", flat(help_text)):
        if sentence != exit_sentence:
            codes.update(re.findall(r"([012]) ((?:when|for) .*?)(?=, [012] (?:when|for) |$)", sentence))
    return codes


shared_sections = section(manual, "OPTIONS") + section(manual, "OUTPUT") + section(manual, "EXIT STATUS")
for name, text in commands.items():
    own = entry(name)
    if not own:
        fail(f"the manual's COMMANDS has no entry *{name}*")
        continue
    pointed = "".join(section(manual, s) for s in re.findall(r"see \*([A-Z ]+)\*", own))
    words = flat(plain(own + pointed + shared_sections))
    for what, found in (("the texts quoted", quoted), ("the places named", places)):
        missing = {q for q in found(text) if q not in words}
        if missing:
            fail(f"quendrix-cli {name} --help: {what} {sorted(missing)} are not in the manual's {name}")
    missing = bounds(text) - bounds(plain(own + pointed + shared_sections))
    if missing:
        fail(f"quendrix-cli {name} --help: the bounds {sorted(missing)} are not in the manual's {name}")
    own_words = flat(plain(own))
    for code, said in own_exit(text).items():
        # The entry tells it as the help does: "0 when a game was found".
        if f"{code} {said}" not in own_words.replace(" and ", ", "):
            fail(f"quendrix-cli {name} --help tells exit status \"{code} {said}\", the manual's {name} does not")

# The window: the options its help names are its manual's.
if window:
    run = subprocess.run([window, "--help"], stdout=subprocess.PIPE, text=True)
    window_usage = run.stdout.splitlines()[0] if run.stdout else ""
    options = set(re.findall(r"--?[a-z]+|GAME", window_usage)) | set(re.findall(r"^  (-[a-z]), ", run.stdout, re.M))
    window_manual = read("packaging/quendrix.1.scd")
    manual_options = set(re.findall(r"--?[a-z]+|GAME", plain(section(window_manual, "SYNOPSIS"))))
    manual_options |= set(re.findall(r"^\*(-[a-z])\*", section(window_manual, "OPTIONS"), re.M))
    same("the window's options", "quendrix --help", options, "quendrix(1)", manual_options)
    # What the window's help quotes (the buttons, the question for every car,
    # the box for a folder this user may not change, the calls) and the
    # buttons it names.
    window_words = flat(plain(window_manual))
    told = quoted(run.stdout) | set(re.findall(r"[A-Z]{2,}(?: [A-Z.]{2,})+", flat(run.stdout)))
    missing = {q for q in told if q not in window_words}
    if missing:
        fail(f"quendrix --help: {sorted(missing)} are not in quendrix(1)")

print("the help texts, the manual pages and the READMEs agree" if not failures else f"{failures} difference(s)")
sys.exit(1 if failures else 0)
