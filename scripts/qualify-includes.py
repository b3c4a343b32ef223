#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes every #include "x.h" of the tree's C++ sources in its form from the
project root, #include "folder/x.h", by looking up where a file of that name
lives. An include that already names a file from the root stays as it is; a
name that several files share is an error (nothing is written); a name that no
file has is left alone (the files the build generates: *.moc, ui_*.h).

Run from anywhere: python3 scripts/qualify-includes.py [--check] [TREE]
--check writes nothing and fails when an include would change; TREE is the
git work tree to rewrite (this project's by default)."""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(".*)$')


def tree_files():
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                            check=True, capture_output=True, text=True).stdout.split("\n")
    return sorted({name for name in listed if name and (ROOT / name).is_file()})


def main():
    global ROOT
    check = "--check" in sys.argv[1:]
    trees = [argument for argument in sys.argv[1:] if argument != "--check"]
    if trees:
        ROOT = pathlib.Path(trees[0]).resolve()
    files = tree_files()
    by_name = {}
    for name in files:
        by_name.setdefault(pathlib.PurePosixPath(name).name, []).append(name)
    changed, errors = {}, []
    for name in files:
        if not name.endswith(SOURCES):
            continue
        text = (ROOT / name).read_bytes().decode("utf-8")
        lines = text.split("\n")
        for number, line in enumerate(lines):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(2)
            if (ROOT / included).is_file() and "/" in included:
                continue
            places = by_name.get(pathlib.PurePosixPath(included).name, [])
            if not places:
                continue
            if len(places) > 1:
                errors.append(f"{name}:{number + 1}: \"{included}\" could be any of {', '.join(places)}")
                continue
            lines[number] = match.group(1) + places[0] + match.group(3)
        new = "\n".join(lines)
        if new != text:
            changed[name] = new
    if errors:
        print("\n".join(errors), file=sys.stderr)
        print("qualify-includes: ambiguous names, nothing written", file=sys.stderr)
        return 1
    if check:
        for name in changed:
            print(f"{name}: an include is not written from the project root", file=sys.stderr)
        return 1 if changed else 0
    for name, new in changed.items():
        (ROOT / name).write_bytes(new.encode("utf-8"))
        print(f"qualified {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
