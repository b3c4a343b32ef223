#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a folder includes a higher one, or a folder of the same rank
other than itself, or when an #include "..." of a project file is not written
from the project root ("model/float_ops.h"). tests/ and bench/ stand above
everything. Prints each fault as file:line."""
import pathlib
import re
import sys

# The folders from the lowest; folders on one line are peers, which include
# neither each other nor anything above them.
LAYERS = [
    ["model"],
    ["params"],
    ["engine"],
    ["analysis"],
    ["formats"],
    ["output"],
    ["charts"],
    ["report"],
    ["pictures"],
    ["cli", "ui"],
    ["web"],
]
ABOVE_ALL = {"tests", "bench"}
SOURCES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def generated(name):
    """Files the build writes: moc output and forms compiled by uic."""
    base = pathlib.PurePosixPath(name).name
    return base.endswith(".moc") or base.startswith("ui_")


def main():
    root = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    rank = {folder: level for level, peers in enumerate(LAYERS) for folder in peers}
    faults = []
    for folder in sorted(rank) + sorted(ABOVE_ALL):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            name = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
                match = INCLUDE.match(line)
                if not match or generated(match.group(1)):
                    continue
                included = match.group(1)
                where = f"{name}:{number}: \"{included}\""
                if "/" not in included or not (root / included).is_file():
                    faults.append(f"{where} is not a path from the project root")
                    continue
                target = included.split("/")[0]
                if folder in ABOVE_ALL or target == folder:
                    continue
                if target not in rank:
                    faults.append(f"{where} is outside the layered folders")
                elif rank[target] >= rank[folder]:
                    faults.append(f"{where}: {folder}/ may not include {target}/")
    if faults:
        print("\n".join(faults))
        print(f"{len(faults)} include(s) break the folder order")
        return 1
    print("every include names its folder and runs downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
