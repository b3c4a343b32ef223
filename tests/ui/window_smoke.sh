#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real window under Xvfb, checks its caption, closes it as a window
# manager would and expects exit status 0.
set -euo pipefail
app=$1 closer=$2
source "$(dirname "$0")/xvfb_window.sh"
run_under_xvfb "$0" "$@"

start_window "$app"
xprop -id "$window" WM_NAME _NET_WM_NAME
close_window "$closer"
[ "$status" -eq 0 ]
