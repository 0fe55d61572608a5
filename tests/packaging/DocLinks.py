#!/usr/bin/env python3
"""Every relative link and picture of README.md and docs/*.md leads to a file
that is there, and a link's #anchor to a heading of that file; every page
under docs/ is linked from the README, so that none is out of reach.

usage: DocLinks.py SOURCE_FOLDER
"""
import glob
import os
import re
import sys

source = sys.argv[1]
failures = 0


def fail(text):
    global failures
    failures += 1
    print("FAIL: " + text, file=sys.stderr)


def prose(path):
    """The text without fenced blocks and code spans, where brackets are no links."""
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"^```.*?^```$", "", text, flags=re.S | re.M)
    return re.sub(r"`[^`\n]*`", "", text)


def anchors(path):
    """The anchors GitHub gives the headings: lower case, punctuation dropped, spaces as hyphens."""
    headings = re.findall(r"^#+ (.*)$", open(path, encoding="utf-8").read(), re.M)
    return {re.sub(r"[^\w\- ]", "", h.strip().lower()).replace(" ", "-") for h in headings}


pages = [os.path.normpath(p) for p in [os.path.join(source, "README.md")]
         + sorted(glob.glob(os.path.join(source, "docs", "*.md")))]
readme_targets = set()
for page in pages:
    name = os.path.relpath(page, source)
    links = re.findall(r"\]\(([^)\s]+)\)", prose(page))
    if page == pages[0] and not links:
        fail("README.md links nothing")
    for link in links:
        if re.match(r"[a-z]+:", link):
            continue
        target, _, anchor = link.partition("#")
        path = os.path.normpath(os.path.join(os.path.dirname(page), target)) if target else page
        if not os.path.isfile(path):
            fail(f"{name}: ({link}) leads to no file")
        elif anchor and (not path.endswith(".md") or anchor not in anchors(path)):
            fail(f"{name}: ({link}) leads to no heading of {os.path.relpath(path, source)}")
        if page == pages[0]:
            readme_targets.add(path)
for page in pages[1:]:
    if page not in readme_targets:
        fail(f"README.md does not link {os.path.relpath(page, source)}")

print(f"the links of {len(pages)} pages lead where they say" if not failures else f"{failures} broken link(s)")
sys.exit(1 if failures else 0)
