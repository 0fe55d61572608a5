#!/usr/bin/env python3
"""Real power cuts in runs of quendrix-cli on ext4 loop devices.

Each cut lays out a game folder of made-up cars (one a link to a file on a
second file system, one with a second hard link), puts it on disk, runs
update or restore (of all cars or of one) and cuts the power in the middle:
after a random time, or right after the program's Nth call of a chosen
function (the shim stops it there). The cut is EXT4_IOC_SHUTDOWN without a
journal flush on both file systems, so nothing after the last commit reaches
the disk; in some cuts a file of the test's own is synced first, which
commits the names the program changed, as the kernel does every few seconds,
without writing the program's data. Then the program is killed, both file
systems are mounted again, and every original must be at its car or its
backup, a backup must be the original, and restore --all must bring every
car back. Half the cuts run on mounts with noauto_da_alloc.

Each cut shows that its run got to the point it was cut at: the shim marks
that it was loaded and, for a cut at a call, that it stopped the run at
exactly that call; a run that ends on its own before the cut must have
exited 0. A run that could not start (or died at its start) fails its cut.

Needs root, loop devices and mkfs.ext4; without them it says why and exits
77 (skipped).

usage: PowerCut.py QUENDRIX_CLI SHIM [--seed S] [--mount default|noauto_da_alloc]
                   [--cut K] [--cuts N]
The seed may also come from QUENDRIX_POWERCUT_SEED. A failure names the seed,
the mount and the cut: --seed S --mount M --cut K runs that cut alone (a cut
by time falls at a slightly different point each time)."""

import argparse
import ctypes
import fcntl
import multiprocessing
import os
import queue
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gamefixture  # noqa: E402

SKIPPED = 77
EXT4_IOC_SHUTDOWN = 0x8004587D  # _IOR('X', 125, __u32)
EXT4_GOING_FLAGS_NOLOGFLUSH = 2
MOUNTS = {"default": "defaults", "noauto_da_alloc": "noauto_da_alloc"}
WORKERS_PER_MOUNT = 2
BIG_SET = 2000
# Past this many seconds no new cut begins: a loaded machine makes fewer.
TIME_BUDGET = 150.0
# The failures told in full, per mount; the rest by their numbers.
SHOWN_FAILURES = 15
# The calls a cut may stop after, and about how many a run makes per car.
CALLS_PER_CAR = {"rename": 1, "fsync": 1, "syncfs": 0, "unlink": 1, "write": 3, "close": 4, "any": 10}

libc = ctypes.CDLL(None, use_errno=True)


def sh(*args, check=True):
    result = subprocess.run(list(args), capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError("%s: exit %d: %s" % (" ".join(args), result.returncode, result.stderr.strip()))
    return result


def syncfs(path):
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        if libc.syncfs(fd) != 0:
            raise OSError(ctypes.get_errno(), "syncfs " + path)
    finally:
        os.close(fd)


class Disk:
    """An ext4 file system on a loop device over an image in memory."""

    def __init__(self, image, mount_point, size_mb, options):
        self.image, self.mount_point, self.options = image, mount_point, options
        self.device = None
        with open(image, "wb") as f:
            f.truncate(size_mb << 20)
        sh("mkfs.ext4", "-q", "-F", "-b", "4096", "-E", "lazy_itable_init=0,lazy_journal_init=0", image)
        self.device = sh("losetup", "--find", "--show", image).stdout.strip()
        os.makedirs(mount_point, exist_ok=True)
        self.mount()

    def mount(self):
        sh("mount", "-t", "ext4", "-o", self.options, self.device, self.mount_point)

    def umount(self):
        for attempt in range(50):
            if sh("umount", self.mount_point, check=False).returncode == 0:
                return
            time.sleep(0.05)
        sh("umount", self.mount_point)

    def shut_down(self):
        fd = os.open(self.mount_point, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.ioctl(fd, EXT4_IOC_SHUTDOWN, struct.pack("I", EXT4_GOING_FLAGS_NOLOGFLUSH))
        finally:
            os.close(fd)

    def sync_sentinel(self):
        fd = os.open(os.path.join(self.mount_point, ".sentinel"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            os.write(fd, struct.pack("d", time.time()))
            os.fsync(fd)
        finally:
            os.close(fd)

    def release(self):
        if os.path.ismount(self.mount_point):
            sh("umount", "-l", self.mount_point, check=False)
        if self.device:
            sh("losetup", "-d", self.device, check=False)
        if os.path.exists(self.image):
            os.unlink(self.image)


def spawn(cli, args, env, log):
    """The program started with its output in log; its pid."""
    out = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        return os.posix_spawn(cli, [cli] + args, env,
                              file_actions=[(os.POSIX_SPAWN_DUP2, out, 1), (os.POSIX_SPAWN_DUP2, out, 2)])
    finally:
        os.close(out)


def wait_stopped_or_exited(pid, timeout):
    """'stopped', 'exited' or 'running' (still, after timeout seconds), with
    the exit code of an exited run (negative for a signal)."""
    end = time.monotonic() + timeout
    while True:
        waited, status = os.waitpid(pid, os.WNOHANG | os.WUNTRACED)
        if waited == pid:
            if os.WIFSTOPPED(status):
                return "stopped", None
            return "exited", os.waitstatus_to_exitcode(status)
        if time.monotonic() > end:
            return "running", None
        time.sleep(0.0005)


def read_marks(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def wait_loaded(pid, mark, timeout):
    """Until the shim marks that it is in the run, or the run ends (not reaped)."""
    end = time.monotonic() + timeout
    while "loaded" not in read_marks(mark) and time.monotonic() < end:
        if os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
            return
        time.sleep(0.0005)


def run_cli(cli, args):
    return subprocess.run([cli] + args, capture_output=True, text=True, timeout=300)


class Cut:
    """One cut's choices, all drawn from the seed, the mount and its number."""

    def __init__(self, seed, mount, number):
        rng = random.Random("%s/%s/%d" % (seed, mount, number))
        self.number = number
        self.cars = BIG_SET if number % 25 == 7 else rng.randint(6, 60)
        self.op = rng.choice(["update-all", "update-all", "restore-all", "restore-all", "update-one", "restore-one"])
        self.car = rng.choice(["linked.ais", "car0001.ais", "car%04d.ais" % rng.randrange(self.cars)])
        self.by_time = rng.random() < 0.4
        self.sentinel = rng.random() < 0.7
        self.fraction = rng.random() * 1.2
        self.call = rng.choice(sorted(CALLS_PER_CAR))
        count = 1 if self.op.endswith("-one") else self.cars + 1
        self.call_number = rng.randint(1, max(2, CALLS_PER_CAR[self.call] * count + 1))
        self.layout_seed = rng.randrange(1 << 30)
        self.ended = False  # the run had ended when the power went
        self.reached = False  # the run was stopped where the cut meant it to be

    def describe(self):
        run = {"update-all": "update --all", "restore-all": "restore --all",
               "update-one": "update " + self.car, "restore-one": "restore " + self.car}[self.op]
        at = ("after %.0f%% of the run's time" % (self.fraction * 100) if self.by_time
              else "after call %d of %s" % (self.call_number, self.call))
        return "%s of %d cars, cut %s%s, %s" % (run, self.cars + 1, at, " (the run had ended)" if self.ended else "",
                                                 "names committed first" if self.sentinel else "no commit forced")


class Worker:
    def __init__(self, cli, shim, seed, mount, index, base, images):
        self.cli, self.shim, self.seed, self.mount = cli, shim, seed, mount
        self.images = images
        self.base = os.path.join(base, "%s-%d" % (mount, index))
        os.makedirs(self.base)
        options = MOUNTS[mount]
        self.disks = []
        self.main = self.add_disk("main", 384, options)
        self.other = self.add_disk("other", 32, options)
        # Seconds that a run took uncut, per kind of run: where cuts by time fall.
        self.durations = {}
        self.child = None  # the run being cut, until it is reaped

    def add_disk(self, name, size_mb, options):
        disk = Disk(os.path.join(self.images, "%s-%s.img" % (os.path.basename(self.base), name)),
                    os.path.join(self.base, name), size_mb, options)
        self.disks.append(disk)
        return disk

    def release(self):
        if self.child:
            os.kill(self.child, signal.SIGKILL)
            os.waitpid(self.child, 0)
            self.child = None
        for disk in self.disks:
            disk.release()

    def args_of(self, cut, game):
        if cut.op == "update-all":
            return ["update", game.root, "--mode", "low", "--all"]
        if cut.op == "restore-all":
            return ["restore", game.root, "--all"]
        if cut.op == "update-one":
            return ["update", game.root, "--mode", "low", cut.car]
        return ["restore", game.root, cut.car]

    def make_cut(self, cut):
        """What is wrong after the cut; empty when every original survived."""
        game = gamefixture.Game(os.path.join(self.main.mount_point, "game"), cut.cars, cut.layout_seed,
                                link_target=os.path.join(self.other.mount_point, "linked-target.ais"))
        game.lay_out()
        if cut.op.startswith("restore"):
            before = ["update", game.root, "--mode", "low"] + (["--all"] if cut.op == "restore-all" else [cut.car])
            result = run_cli(self.cli, before)
            if result.returncode != 0:
                return ["the update before the restore failed: " + result.stderr.strip()]
        for disk in self.disks:
            syncfs(disk.mount_point)

        mark = os.path.join(self.base, "mark.txt")
        if os.path.exists(mark):
            os.unlink(mark)
        env = dict(os.environ, LD_PRELOAD=self.shim, QUENDRIX_SHIM_MARK=mark)
        if not cut.by_time:
            env["QUENDRIX_SHIM_STOP"] = "%s:%d" % (cut.call, cut.call_number)
        kind = (cut.op, cut.cars == BIG_SET)
        output = os.path.join(self.base, "output.txt")
        started = time.monotonic()
        pid = self.child = spawn(self.cli, self.args_of(cut, game), env, output)
        if cut.by_time:
            # The time counts from the shim's arrival: no cut falls before the program.
            wait_loaded(pid, mark, 30)
            time.sleep(cut.fraction * self.durations.get(kind, 0.02))
            try:
                os.kill(pid, signal.SIGSTOP)
            except ProcessLookupError:
                pass
        state, code = wait_stopped_or_exited(pid, 120)
        if state == "exited":
            self.durations[kind] = time.monotonic() - started
            cut.ended = True
        found = []
        marks = read_marks(mark)
        if state == "exited" and code != 0:
            with open(output, errors="replace") as f:
                found.append("the run ended with exit %d before its cut, so nothing was cut: %s" % (
                    code, f.read().strip()[:300]))
        elif state == "stopped" and "loaded" not in marks:
            found.append("the run was stopped without the shim in it: it never started")
        elif state == "stopped" and not cut.by_time and "stopped %s %d" % (cut.call, cut.call_number) not in marks:
            found.append("the run stopped, but not at call %d of %s (the shim marked: %s)" % (
                cut.call_number, cut.call, "; ".join(marks) or "nothing"))
        cut.reached = state == "stopped" and not found
        # The power cut: the program's state frozen, then no more writes.
        if cut.sentinel:
            for disk in self.disks:
                disk.sync_sentinel()
        for disk in self.disks:
            disk.shut_down()
        if state != "exited":
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        self.child = None
        for disk in self.disks:
            disk.umount()
        for disk in self.disks:
            disk.mount()

        if state == "running":
            found.append("the run neither ended nor stopped in 120 s")
        found += ["after the cut: " + p for p in game.problems()]
        result = run_cli(self.cli, ["restore", game.root, "--all"])
        if result.returncode != 0:
            found.append("restore --all after the cut: exit %d: %s" % (result.returncode, result.stderr.strip()[:300]))
        found += ["after restore --all: " + p for p in game.problems(after_restore=True)]
        return found


def work(cli, shim, seed, mount, index, numbers, base, images, started, results):
    worker = None
    done, failures = 0, []
    kinds = {"at call": 0, "by time": 0, "ended": 0}
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        worker = Worker(cli, shim, seed, mount, index, base, images)
        for number in numbers:
            if time.monotonic() - started > TIME_BUDGET:
                break
            cut = Cut(seed, mount, number)
            found = worker.make_cut(cut)
            done += 1
            if cut.reached:
                kinds["by time" if cut.by_time else "at call"] += 1
            elif cut.ended and not found:
                kinds["ended"] += 1
            if found:
                failures.append((number, cut.describe(), found))
    except Exception as error:  # reported with the cuts made so far
        failures.append((-1, "the worker stopped", ["%s: %s" % (type(error).__name__, error)]))
    finally:
        if worker:
            worker.release()
    results.put((mount, done, failures, kinds))


def cannot_run():
    if sys.platform != "linux":
        return "not Linux"
    if os.geteuid() != 0:
        return "not root (loop devices, mounts and the shutdown ioctl need root)"
    for tool in ("losetup", "mkfs.ext4", "mount", "umount"):
        if not shutil.which(tool):
            return "no %s" % tool
    if not os.path.exists("/dev/loop-control"):
        return "no loop devices (/dev/loop-control)"
    if "ext4" not in open("/proc/filesystems").read():
        return "no ext4 in this kernel"
    if not os.path.isdir("/dev/shm"):
        return "no /dev/shm for the images"
    # A loop device and a mount for real: a container may have the tools and
    # still be refused.
    base = tempfile.mkdtemp(prefix="quendrix-powercut-probe-")
    disk = None
    try:
        disk = Disk(os.path.join("/dev/shm", "quendrix-powercut-probe-%d.img" % os.getpid()),
                    os.path.join(base, "mnt"), 16, "defaults")
        disk.shut_down()
        disk.umount()
    except (RuntimeError, OSError) as error:
        return "no ext4 loop device can be made and shut down here (%s)" % error
    finally:
        if disk:
            disk.release()
        shutil.rmtree(base, ignore_errors=True)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("shim")
    parser.add_argument("--seed", default=os.environ.get("QUENDRIX_POWERCUT_SEED"))
    parser.add_argument("--mount", choices=sorted(MOUNTS))
    parser.add_argument("--cut", type=int)
    parser.add_argument("--cuts", type=int, default=400, help="cuts per mount")
    options = parser.parse_args()
    why = cannot_run()
    if why:
        print("SKIPPED: the power-cut test cannot run here: " + why)
        return SKIPPED
    seed = options.seed or str(random.SystemRandom().randrange(10 ** 9))
    mounts = [options.mount] if options.mount else sorted(MOUNTS)
    numbers = [options.cut] if options.cut is not None else list(range(options.cuts))
    print("seed %s (rerun: QUENDRIX_POWERCUT_SEED=%s, or --seed %s --mount M --cut K for one cut)" % (seed, seed, seed))
    sys.stdout.flush()

    base = tempfile.mkdtemp(prefix="quendrix-powercut-")
    # The images in memory, all in one folder that goes at the end.
    images = tempfile.mkdtemp(prefix="quendrix-powercut-", dir="/dev/shm")
    # Stopped from outside (a test's time-out): the loop devices still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    started = time.monotonic()
    results = multiprocessing.get_context("fork").Queue()
    processes = []
    try:
        for mount in mounts:
            workers = min(WORKERS_PER_MOUNT, len(numbers))
            for index in range(workers):
                process = multiprocessing.get_context("fork").Process(
                    target=work, args=(options.cli, options.shim, seed, mount, index, numbers[index::workers],
                                       base, images, started, results))
                process.start()
                processes.append(process)
        outcomes = []
        for process in processes:
            try:
                outcomes.append(results.get(timeout=TIME_BUDGET + 240))
            except queue.Empty:
                outcomes.append(("?", 0, [(-1, "a worker gave no result", ["it died or hung"])], {}))
        for process in processes:
            process.join()
    finally:
        for process in processes:
            if process.is_alive():
                process.terminate()
                process.join()
        # Whatever a worker that died left mounted or attached.
        for line in sh("losetup", "--list", "--noheadings", "--output", "NAME,BACK-FILE", check=False).stdout.splitlines():
            parts = line.split()
            if len(parts) == 2 and parts[1].startswith(images + "/"):
                for mounted in open("/proc/mounts").read().splitlines():
                    if mounted.split()[0] == parts[0]:
                        sh("umount", "-l", mounted.split()[1], check=False)
                sh("losetup", "-d", parts[0], check=False)
        shutil.rmtree(base, ignore_errors=True)
        shutil.rmtree(images, ignore_errors=True)

    elapsed = time.monotonic() - started
    total = sum(outcome[1] for outcome in outcomes)
    kinds = {k: sum(outcome[3].get(k, 0) for outcome in outcomes) for k in ("at call", "by time", "ended")}
    failed = 0
    for mount in mounts:
        failures = sorted(f for m, _, fs, _ in outcomes if m == mount for f in fs)
        failed += len(failures)
        for number, what, found in failures[:SHOWN_FAILURES]:
            print("FAIL seed %s mount %s cut %d: %s" % (seed, mount, number, what))
            for line in found[:6]:
                print("    " + line)
            if len(found) > 6:
                print("    ... and %d more" % (len(found) - 6))
        if len(failures) > SHOWN_FAILURES:
            print("FAIL seed %s mount %s: %d more cuts failed: %s" % (
                seed, mount, len(failures) - SHOWN_FAILURES, " ".join(str(f[0]) for f in failures[SHOWN_FAILURES:])))
    print("%d cuts (%s) in %.0f s: %d stopped at their call, %d by time, %d after the run ended; %d failed" % (
        total, ", ".join("%s %d" % (m, sum(o[1] for o in outcomes if o[0] == m)) for m in mounts), elapsed,
        kinds["at call"], kinds["by time"], kinds["ended"], failed))
    if total == 0:
        print("no cut was made")
        return 1
    if kinds["at call"] == 0 and options.cut is None:
        print("no run was stopped at the call it was to be cut at")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
