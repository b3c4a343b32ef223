#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the package's autopkgtests (debian/tests/control) the way autopkgtest
# does, but on the Debian packages built by scripts/package.sh (in build-deb/
# or $1) unpacked into a temporary folder instead of installed: each test
# script gets that folder as MODALSYNTH_ROOT and a fresh AUTOPKGTEST_TMP, and
# fails when it exits non-zero or writes to standard error (autopkgtest's rule
# without allow-stderr). Every test runs; prints one line per test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-deb}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
packages=("$out"/modalsynth_*_amd64.deb "$out"/modalsynth-cli_*_amd64.deb)
[ ${#packages[@]} -eq 2 ] || { echo "check-package: expected the two packages in $out, found ${#packages[@]}"; exit 1; }
mkdir "$work/root"
for package in "${packages[@]}"; do
  dpkg-deb -x "$package" "$work/root"
done

failed=0
for test in $(sed -n 's/^Tests: *//p' "$root/debian/tests/control"); do
  rm -rf "$work/tmp" && mkdir "$work/tmp"
  status=0
  MODALSYNTH_ROOT=$work/root AUTOPKGTEST_TMP=$work/tmp \
    "$root/debian/tests/$test" >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -eq 0 ] && [ ! -s "$work/err" ]; then
    echo "autopkgtest $test: PASS"
  else
    echo "autopkgtest $test: FAIL (exit status $status)"
    cat "$work/out" "$work/err"
    failed=1
  fi
done
exit "$failed"
