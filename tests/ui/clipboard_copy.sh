#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under Xvfb: right-clicks the real window's chart, chooses each item of its
# context menu and reads the picture back from the X clipboard.
set -euo pipefail
app=$1 closer=$2
source "$(dirname "$0")/xvfb_window.sh"
run_under_xvfb "$0" "$@"
make_work_dir

start_window "$app"

# True when the clipboard offers a PNG picture; its targets land in $work/targets.
clipboard_offers_png() {
    xclip -selection clipboard -t TARGETS -o > "$work/targets" 2>/dev/null || true
    grep -q '^image/png$' "$work/targets"
}

# Copies through menu item number $1 and prints the clipboard picture's size.
copy_through_item() {
    printf 'old text' | xclip -selection clipboard
    wait_until windows_shown 1 || { echo "a menu is still open"; return 1; }
    xdotool mousemove --window "$window" 200 150 click 3
    wait_until windows_shown 2 || { echo "the context menu did not open"; return 1; }
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    wait_until clipboard_offers_png || { echo "no picture on the clipboard:"; cat "$work/targets"; return 1; }
    if grep -q '^UTF8_STRING$\|^text/plain' "$work/targets"; then echo "old text still offered"; return 1; fi
    xclip -selection clipboard -t image/png -o > "$work/copy.png"
    identify -format '%wx%h\n' "$work/copy.png"
}

chart=$(copy_through_item 1)
echo "chart copy: $chart"
whole=$(copy_through_item 2)
echo "window copy: $whole"

close_window "$closer"
[ "$status" -eq 0 ] && [ "$chart" = "742x337" ] && [ "$whole" = "742x607" ]
