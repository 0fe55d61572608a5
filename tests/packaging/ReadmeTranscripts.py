#!/usr/bin/env python3
"""Runs the terminal transcripts of README.md and the pages under docs/ and
compares what they print.

Every fenced block whose lines begin with "$ " is a transcript: each such
line is run with bash, in a folder laid out as the build folder the README
names (cli/, demo/, demo-game), and the lines after it up to the next "$ "
are its standard output and standard error, with "(exit status N)" for a
status other than 0. A block that uses the games command gets a home folder
of its own with the games the transcript shows, in place of /home/player.
Each file named must hold a transcript, so that none is lost unseen.

usage: ReadmeTranscripts.py BUILD_FOLDER FILE.md...
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

if len(sys.argv) < 3:
    sys.exit("usage: ReadmeTranscripts.py BUILD_FOLDER FILE.md...")
build, pages = os.path.abspath(sys.argv[1]), sys.argv[2:]
transcripts = []
for page in pages:
    text = open(page, encoding="utf-8").read()
    # Fences are paired from the top, so that a closing fence is never taken for an opening one.
    fences = re.findall(r"^```(\w*)\n(.*?)^```$", text, re.S | re.M)
    blocks = [b for kind, b in fences if not kind and b.startswith("$ ")]
    if not blocks:
        sys.exit(f"FAIL: {page} has no transcripts")
    name = os.path.relpath(page, os.path.join(os.path.dirname(__file__), "../.."))
    transcripts += [(name, number, block) for number, block in enumerate(blocks, 1)]

failures = 0
for page, number, block in transcripts:
    steps = []
    for line in block.splitlines():
        if line.startswith("$ "):
            steps.append([line[2:], []])
        else:
            steps[-1][1].append(line)
    with tempfile.TemporaryDirectory() as work:
        os.symlink(os.path.join(build, "cli"), os.path.join(work, "cli"))
        os.symlink(os.path.join(build, "demo"), os.path.join(work, "demo"))
        subprocess.run([os.path.join(build, "demo/make_demo_game"), os.path.join(work, "demo-game")], check=True)
        home = os.path.join(work, "home")
        os.mkdir(home)
        env = dict(os.environ, HOME=home, LC_ALL="C.UTF-8")
        env.pop("WINEPREFIX", None)
        if "quendrix-cli games" in block:
            # The two games the transcript finds, as its note says they were made.
            for game in re.findall(r"^/home/player/(.*)$", block, re.M):
                subprocess.run([os.path.join(build, "demo/make_demo_game"), os.path.join(home, game)], check=True)
        for command, expected in steps:
            expected_text = "\n".join(expected).replace("/home/player", home)
            run = subprocess.run(["bash", "-c", command], cwd=work, env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
            got = run.stdout
            if run.returncode != 0:
                got += f"(exit status {run.returncode})\n"
            if got.rstrip("\n") != expected_text.rstrip("\n"):
                failures += 1
                print(f"FAIL: {page}, transcript {number}: $ {command}\n--- {page} says:\n{expected_text}\n"
                      f"--- it prints:\n{got}", file=sys.stderr)
print(f"{len(transcripts)} transcripts of {', '.join(sorted({p for p, _, _ in transcripts}))} run"
      + (f", {failures} step(s) differ" if failures else ""))
sys.exit(1 if failures else 0)
