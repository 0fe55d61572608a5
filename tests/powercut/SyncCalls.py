#!/usr/bin/env python3
"""The sync calls that quendrix-cli makes, as the C library sees them (the
shim logs each call after it was made), in real runs of update and restore,
of one car and of all: no car or backup name is given to data the system was
not asked to put on disk, and nothing of the second step (the patch written
into the car, the backup erased) begins before the first step's data and
names are on disk. And a disk whose syncs fail: no car changes.

usage: SyncCalls.py QUENDRIX_CLI SHIM"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamefixture  # noqa: E402


def run(cli, shim, args, **shim_env):
    env = dict(os.environ, LD_PRELOAD=shim, **shim_env)
    return subprocess.run([cli] + args, env=env, capture_output=True, text=True, timeout=120)


def parse(log_path):
    calls = []
    with open(log_path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            call = {"what": fields[0], "result": int(fields[1]), "errno": int(fields[2]),
                    "id": fields[3], "dev": fields[3].split(":")[0], "kind": fields[4], "path": fields[5]}
            if len(fields) >= 8:
                call["to"] = fields[6]
                call["folder"] = fields[7]
            calls.append(call)
    return calls


def is_final_name(path):
    name = os.path.basename(path).lower()
    return name.endswith(".ais") or name.endswith(".old")


def check_order(calls, command):
    """What breaks the order in one run's calls. command: "update" or
    "restore", which tells where the second step begins."""
    last_write, file_synced, fs_synced, folder_synced, renamed_into, paths = {}, {}, {}, {}, {}, {}
    faults = []

    def data_on_disk(file_id, dev):
        written = last_write.get(file_id)
        return written is None or max(file_synced.get(file_id, -1), fs_synced.get(dev, -1)) > written

    def names_on_disk(folder):
        renamed = renamed_into[folder]
        return max(folder_synced.get(folder, -1), fs_synced.get(folder.split(":")[0], -1)) > renamed

    second_step = False
    for n, call in enumerate(calls):
        what = call["what"]
        if call["result"] < 0:
            continue
        begins_second = not second_step and (
            (command == "update" and what in ("write", "pwrite", "ftruncate") and is_final_name(call["path"])) or
            (command == "restore" and what in ("unlinkat", "unlink") and call["path"].lower().endswith(".old")))
        if begins_second:
            second_step = True
            for file_id, written in sorted(last_write.items()):
                if not data_on_disk(file_id, file_id.split(":")[0]):
                    faults.append("call %d (%s %s) begins the second step while %s, written at call %d, "
                                  "was never synced since" % (n, what, call["path"], paths[file_id], written))
            for folder in sorted(renamed_into):
                if not names_on_disk(folder):
                    faults.append("call %d (%s %s) begins the second step before folder %s was synced after its "
                                  "rename at call %d" % (n, what, call["path"], folder, renamed_into[folder]))
        if what in ("write", "pwrite", "ftruncate"):
            last_write[call["id"]] = n
            paths[call["id"]] = call["path"]
        elif what in ("fsync", "fdatasync"):
            (folder_synced if call["kind"] == "dir" else file_synced)[call["id"]] = n
        elif what == "syncfs":
            fs_synced[call["dev"]] = n
        elif what.startswith("rename"):
            if is_final_name(call["to"]) and not data_on_disk(call["id"], call["dev"]):
                faults.append("call %d renames %s to %s before its data (written at call %d) was synced" % (
                    n, os.path.basename(call["path"]), os.path.basename(call["to"]), last_write[call["id"]]))
            renamed_into[call["folder"]] = n
    if not second_step:
        faults.append("the run never began its second step")
    return faults


def counts(calls):
    names = ["fsync", "fdatasync", "syncfs", "renameat2", "renameat", "unlinkat", "pwrite", "write"]
    return ", ".join("%s %d" % (name, sum(c["what"] == name for c in calls)) for name in names)


def main():
    cli, shim = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="quendrix-sync-calls-")
    # The linked car's file on another file system where there is one: the
    # batch's sync of the car folder's file system does not reach it.
    other = tempfile.mkdtemp(prefix="quendrix-sync-calls-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    failed = []
    try:
        if os.stat(work).st_dev == os.stat(other).st_dev:
            print("note: the linked car's file is on the car folder's own file system here")
        game = gamefixture.Game(os.path.join(work, "game"), 12, 25, link_target=os.path.join(other, "linked-target.ais"))
        log = os.path.join(work, "calls.log")

        # Each run on the folder as the one before left it: the one-car runs
        # on a car that the batch has restored.
        runs = [
            ("update --all", ["update", game.root, "--mode", "low", "--all"], "update"),
            ("restore --all", ["restore", game.root, "--all"], "restore"),
            ("update of one car", ["update", game.root, "--mode", "low", "car0003.ais"], "update"),
            ("restore of one car", ["restore", game.root, "car0003.ais"], "restore"),
            ("update of the linked car", ["update", game.root, "--mode", "low", "linked.ais"], "update"),
            ("restore of the linked car", ["restore", game.root, "linked.ais"], "restore"),
        ]
        game.lay_out()
        for title, args, command in runs:
            if os.path.exists(log):
                os.unlink(log)
            result = run(cli, shim, args, QUENDRIX_SHIM_LOG=log)
            calls = parse(log)
            print("%s: exit %d; %s" % (title, result.returncode, counts(calls)))
            if result.returncode != 0:
                failed.append("%s: exit %d: %s" % (title, result.returncode, result.stderr.strip()))
            failed += ["%s: %s" % (title, fault) for fault in check_order(calls, command)]
        failed += ["after the runs: %s" % p for p in game.problems(after_restore=True)]

        # Syncs that fail: the backup is not on disk, so the car is not changed.
        cases = [
            ("update of one car, syncs failing", ["update", game.root, "--mode", "low", "car0005.ais"],
             ["car0005.ais"], "No backup could be made ("),
            ("update --all, syncs failing", ["update", game.root, "--mode", "low", "--all"],
             sorted(game.originals), "so the car was not changed"),
        ]
        for title, args, named, text in cases:
            game.lay_out()
            result = run(cli, shim, args, QUENDRIX_SHIM_FAIL="datasync")
            print("%s: exit %d" % (title, result.returncode))
            if result.returncode == 0:
                failed.append("%s: exit 0" % title)
            for name in named:
                if not any(name in line and text in line for line in result.stderr.splitlines()):
                    failed.append("%s: no error for %s with %r; stderr: %s" % (title, name, text, result.stderr.strip()))
            failed += ["%s: %s" % (title, p) for p in game.problems()]
            for name, original in game.originals.items():
                if gamefixture.read(os.path.join(game.folder, name)) != original:
                    failed.append("%s: %s was changed" % (title, name))
            leftovers = [n for n in os.listdir(game.folder) if n.startswith(".quendrix-")]
            if leftovers:
                failed.append("%s: temporary files left: %s" % (title, ", ".join(leftovers)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(other, ignore_errors=True)
    for line in failed:
        print("FAIL " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
