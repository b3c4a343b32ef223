#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks the Debian packages built by scripts/package.sh (from build-deb/ or
# $1) into a temporary folder, without installing them, and runs the unpacked
# command line on the unpacked shipped example: its last line must be the
# optimum of the shipped example.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-deb}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for package in "$out"/modalsynth_*.deb "$out"/modalsynth-cli_*.deb; do
  dpkg-deb -x "$package" "$work"
done
last=$(LC_ALL=C.UTF-8 "$work/usr/bin/modalsynth-cli" --params "$work/usr/share/modalsynth/modalsynth.txt" sweep | tail -n 1)
expected='Для оптимальной степени устойчивости alfaопт=13.00000 Ke=10.98500 b2=0.0086481562 b1=0.1852526218'
if [ "$last" != "$expected" ]; then
  printf 'the unpacked modalsynth-cli sweep ends with\n  %s\ninstead of\n  %s\n' "$last" "$expected"
  exit 1
fi
echo "the unpacked package gives the optimum of the shipped example"
