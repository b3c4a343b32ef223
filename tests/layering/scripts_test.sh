#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The folder check and the include rewrite on small trees of their own: a
# lower folder that includes a higher one, a peer, or a name not written from
# the root fails the check; the rewrite writes every name from the root and
# refuses a name that two files share.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree() {  # a fresh git tree with the files "path:content" given
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  git -C "$work/tree" init -q
  for entry in "$@"; do
    mkdir -p "$work/tree/$(dirname "${entry%%:*}")"
    printf '%s\n' "${entry#*:}" > "$work/tree/${entry%%:*}"
  done
}
fails() { if "$@" > "$work/out" 2>&1; then echo "passed but should fail: $*"; cat "$work/out"; exit 1; fi; }

# The check.
tree 'model/a.h:// a' 'params/b.h:#include "model/a.h"' 'cli/c.cpp:#include "params/b.h"' \
     'tests/t.cpp:#include "cli/c.cpp"' 'ui/d.cpp:#include "ui_form.h"'
python3 "$scripts/check-layers.py" "$work/tree" > /dev/null
tree 'model/a.h:#include "params/b.h"' 'params/b.h:// b'
fails python3 "$scripts/check-layers.py" "$work/tree"
grep -q 'model/a.h:1: "params/b.h": model/ may not include params/' "$work/out"
tree 'cli/a.h:// a' 'ui/b.cpp:#include "cli/a.h"'
fails python3 "$scripts/check-layers.py" "$work/tree"
grep -q 'ui/ may not include cli/' "$work/out"
tree 'model/a.h:// a' 'params/b.h:#include "a.h"'
fails python3 "$scripts/check-layers.py" "$work/tree"
grep -q 'is not a path from the project root' "$work/out"
tree 'version.h:// v' 'model/a.h:#include "version.h"'
fails python3 "$scripts/check-layers.py" "$work/tree"
grep -q 'model/a.h:1: "version.h" is not a path from the project root' "$work/out"

# The rewrite: bare names become paths, generated names stay, and then the
# check passes.
tree 'model/a.h:// a' 'params/b.h:#include "a.h"' 'params/b.cpp:#include "b.h"
#include "b.moc"'
python3 "$scripts/qualify-includes.py" "$work/tree" > /dev/null
grep -qx '#include "model/a.h"' "$work/tree/params/b.h"
grep -qx '#include "params/b.h"' "$work/tree/params/b.cpp"
grep -qx '#include "b.moc"' "$work/tree/params/b.cpp"
python3 "$scripts/qualify-includes.py" --check "$work/tree"
python3 "$scripts/check-layers.py" "$work/tree" > /dev/null
# Two files of one name: an error, and nothing is written.
tree 'model/a.h:// a' 'params/a.h:// a' 'engine/c.h:#include "a.h"'
fails python3 "$scripts/qualify-includes.py" "$work/tree"
grep -q 'could be any of model/a.h, params/a.h' "$work/out"
grep -qx '#include "a.h"' "$work/tree/engine/c.h"
echo "the folder check and the include rewrite behave"
