#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under Xvfb: starts a sweep of long runs in the real window, closes the window
# as a window manager would, and expects the process to stop the sweep and
# exit with status 0 instead of finishing it (which would take minutes).
set -euo pipefail
app=$1 closer=$2
source "$(dirname "$0")/xvfb_window.sh"
run_under_xvfb "$0" "$@"
make_work_dir

# The window reads the parameter file beside its executable.
cp "$app" "$work/modalsynth"
printf '[Data]\nx1=1\nKu=1\npart=0.01\nu0=1e30\n[L1P]\na2=1\na1=1\n[alfa]\nalfa1=1\nalfa2=1000\nalfastep=1\n[Model]\nfactor=100\ntfinite=2000\n' \
    > "$work/modalsynth.txt"

start_window "$work/modalsynth"
xdotool mousemove --window "$window" 70 356 click 1  # "Построить график"
close_window "$closer"
[ "$status" -eq 0 ]
