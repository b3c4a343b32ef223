#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and runs the installed command
# line as a user without a parameter file of their own: it reads the shipped
# example from share/modalsynth, and nothing lands in the install's bin/.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null

[ ! -e "$work/prefix/bin/modalsynth.txt" ] || { echo "a parameter file was installed into bin/"; exit 1; }
[ -f "$work/prefix/share/modalsynth/modalsynth.txt" ] || { echo "the shipped example is not in share/modalsynth"; exit 1; }
before=$(cd "$work/prefix" && find . -type f -exec md5sum {} + | sort)

export XDG_CONFIG_HOME=$work/config HOME=$work/home
out=$("$work/prefix/bin/modalsynth-cli" sweep)
echo "$out" | sed -n '2p;$p'
grep -qx 'x1=1.000 f0=0.500 Ku=2.000 Kf=1.000 part=0.010 u0=10.000 a2=0.010 a1=0.200' <<< "$out"
grep -qx 'Для оптимальной степени устойчивости alfaопт=13.00000 Ke=10.98500 b2=0.0086481562 b1=0.1852526218' <<< "$out"

# A per-user file, once there, is the one read.
mkdir -p "$XDG_CONFIG_HOME/modalsynth"
sed 's/^u0=10$/u0=12/' "$work/prefix/share/modalsynth/modalsynth.txt" > "$XDG_CONFIG_HOME/modalsynth/modalsynth.txt"
out=$("$work/prefix/bin/modalsynth-cli" coefficients 10)
grep -q 'u0=12.000' <<< "$out"

after=$(cd "$work/prefix" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || { echo "the install folder was written"; exit 1; }
echo "installed copy reads the shipped example and then the per-user file"
