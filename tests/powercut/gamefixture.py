"""A game folder of made-up car files for the tests of this folder, the
originals kept outside it, and the checks that every original survived."""

import os
import random
import shutil

NAME_FIELD = 30
# The low-speed patch: every fourth byte from 34, 63 of them.
LOW_POSITIONS = [34 + 4 * k for k in range(63)]
LOW_VALUE = 16
SIZES = [300, 1000, 4096, 20000, 40000, 65536]
CAR_FOLDER = os.path.join("GAMEDATA", "Simulation", "AICarData")


def car_bytes(rng, name, size):
    field = name.encode("ascii")[:NAME_FIELD].ljust(NAME_FIELD, b"\0")
    body = bytearray(rng.randbytes(size - NAME_FIELD))
    # No byte of the patch positions already holds the patch's value, so that
    # a patched car never reads as an unpatched one.
    for p in LOW_POSITIONS:
        if p < size and body[p - NAME_FIELD] == LOW_VALUE:
            body[p - NAME_FIELD] ^= 0x55
    return field + bytes(body)


def patched_low(original):
    car = bytearray(original)
    for p in LOW_POSITIONS:
        car[p] = LOW_VALUE
    return bytes(car)


class Game:
    """GAME/Porsche.exe and the car folder with count regular cars; with
    link_target (a path on another file system) one car is a symbolic link to
    a file there; with twin_name one car has a second hard link, outside the
    car folder. originals maps every car's name to its bytes."""

    def __init__(self, root, count, seed, link_target=None, twin=True):
        self.root = root
        self.folder = os.path.join(root, CAR_FOLDER)
        self.link_target = link_target
        self.twin_path = os.path.join(root, "twin-of-car0001.bin") if twin else None
        rng = random.Random(seed)
        self.originals = {}
        for i in range(count):
            name = "car%04d.ais" % i
            self.originals[name] = car_bytes(rng, "Car %d" % i, rng.choice(SIZES))
        if link_target:
            self.originals["linked.ais"] = car_bytes(rng, "Linked car", 40000)

    def lay_out(self):
        if os.path.lexists(self.root):
            shutil.rmtree(self.root)
        os.makedirs(self.folder)
        with open(os.path.join(self.root, "Porsche.exe"), "wb"):
            pass
        for name, data in self.originals.items():
            if name == "linked.ais":
                if os.path.lexists(self.link_target):
                    os.unlink(self.link_target)
                with open(self.link_target, "wb") as f:
                    f.write(data)
                os.symlink(self.link_target, os.path.join(self.folder, name))
            else:
                with open(os.path.join(self.folder, name), "wb") as f:
                    f.write(data)
        if self.twin_path:
            os.link(os.path.join(self.folder, "car0001.ais"), self.twin_path)

    def problems(self, after_restore=False):
        """What is wrong with the cars on disk: a backup that is not the
        original, a car changed without a whole backup, a link or second name
        gone; after_restore: also any car that is not its original or any
        backup left."""
        found = []
        try:
            listed = set(os.listdir(self.folder))
        except OSError as error:
            return ["car folder unreadable: %s" % error]
        for name, original in sorted(self.originals.items()):
            path = os.path.join(self.folder, name)
            backup_name = name[:-3] + "OLD"
            backup = read(os.path.join(self.folder, backup_name)) if backup_name in listed else None
            car = read(path)
            if backup is not None and backup != original:
                found.append("%s: backup %s is not the original (%s)" % (name, backup_name, describe(backup, original)))
            if car != original:
                if backup is None:
                    what = "patched" if car == patched_low(original) else describe(car, original)
                    found.append("%s: changed (%s) and no backup" % (name, what))
                elif after_restore:
                    found.append("%s: not restored (%s)" % (name, describe(car, original)))
            if after_restore and backup is not None:
                found.append("%s: backup %s left after the restore" % (name, backup_name))
        if self.link_target:
            link = os.path.join(self.folder, "linked.ais")
            if not os.path.islink(link) or os.readlink(link) != self.link_target:
                found.append("linked.ais: no longer the link to %s" % self.link_target)
        if self.twin_path:
            try:
                a = os.stat(os.path.join(self.folder, "car0001.ais"))
                b = os.stat(self.twin_path)
                if (a.st_dev, a.st_ino) != (b.st_dev, b.st_ino):
                    found.append("car0001.ais: its second name %s names another file" % self.twin_path)
            except OSError as error:
                found.append("car0001.ais or its second name: %s" % error)
        for name in listed:
            if name not in self.originals and not name.endswith(".OLD") and not name.startswith(".quendrix-"):
                found.append("unexpected file %s in the car folder" % name)
        return found


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as error:
        return "unreadable: %s" % error.strerror


def describe(data, original):
    if isinstance(data, str):
        return data
    if len(data) != len(original):
        return "%d bytes of %d" % (len(data), len(original))
    if data == patched_low(original):
        return "the low-speed patch"
    first = next(i for i in range(len(data)) if data[i] != original[i])
    return "other bytes from offset %d" % first


