#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The user guide's screenshots, taken from the real window under a virtual
# display: the window of the given program (APP) on the shipped example under a
# Russian locale, after a sweep; its chart's menu, the parameter editor, the
# design view and its tabs, the comparison of the patterns, the stored
# designs, the report's title dialog, and the bar of values not read (the
# window again on the example with part written with a point). CLOSER closes
# a window as a window manager would (tests/ui/x11_close_window). Each picture is written to OUT_DIR (default:
# doc/ru/images) whole, under a temporary name renamed when complete; at the
# end every picture the guide's chapters show must have been written.
# Usage: guide-screenshots.sh APP CLOSER [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app=$(realpath "$1") closer=$(realpath "$2")
out=$(realpath -m "${3:-$root/doc/ru/images}")
export XVFB_SCREEN=1600x1400x24
source "$root/tests/ui/xvfb_window.sh"
run_under_xvfb "$0" "$@"
require_tools import compare
make_work_dir
mkdir -p "$out"

# The window reads the parameter file beside its executable.
cp "$app" "$work/modalsynth"
cp "$root/data/modalsynth.txt" "$work/modalsynth.txt"
export LC_ALL=ru_RU.UTF-8

# The first visible window whose caption is exactly $1; sets $found.
window_named() {
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$found" ]
}

# True once the window $1 has looked the same for 20 polls in a row (a second):
# its computations are done and drawn. A blinking text cursor (a few pixels)
# does not count as a change.
settled() {
    import -window "$1" "png:$work/now.png" 2>/dev/null || return 1
    local changed=999999
    [ -f "$work/last.png" ] && changed=$(compare -metric AE "$work/now.png" "$work/last.png" null: 2>&1 || true)
    mv -f "$work/now.png" "$work/last.png"
    if [[ "$changed" =~ ^[0-9]+$ ]] && [ "$changed" -le 64 ]; then
        echo x >> "$work/same"
    else
        : > "$work/same"
    fi
    [ "$(wc -l < "$work/same")" -ge 20 ]
}
wait_settled() {
    rm -f "$work/last.png" "$work/same"
    wait_until settled "$1" || { echo "window $1 did not settle"; return 1; }
}

# Writes the picture of window $1 (or of the screen part $3, WxH+X+Y) as $2.png.
shoot() {
    local target="$out/$2.png" temporary="$out/.$2.png.$$.tmp"
    if [ -n "${3:-}" ]; then
        import -window root -crop "$3" +repage "png:$temporary"
    else
        import -window "$1" "png:$temporary"
    fi
    mv -f "$temporary" "$target"
    echo "$2.png: $(identify -format '%wx%h' "$target")"
}

# The window's place and size on the screen, as WxH+X+Y.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h "+" x "+" y}'
}

# Opens the chart's context menu and chooses its item number $1 (0: none);
# $shown_before is the number of windows shown without it.
menu_item() {
    xdotool mousemove --window "$window" 200 150 click 3
    wait_until menu_open || { echo "the context menu did not open"; return 1; }
    for _ in $(seq "$1"); do xdotool key Down; done
    [ "$1" -eq 0 ] || xdotool key Return
}
menu_open() {
    [ "$(visible_windows | wc -l)" -gt "$shown_before" ]
}

start_window "$work/modalsynth"
xdotool mousemove --window "$window" 70 356 click 1  # "Построить график"
wait_settled "$window"
shoot "$window" main-window

shown_before=$(visible_windows | wc -l)
menu_item 0
wait_settled "$window"
shoot "$window" context-menu "$(geometry "$window")"
xdotool key Escape
wait_until windows_shown "$shown_before"

menu_item 4  # "Параметры…"
wait_until window_named "Параметры" || { echo "the parameter editor did not open"; exit 1; }
editor=$found
wait_settled "$editor"
shoot "$editor" parameters
"$closer" "$editor"
wait_until windows_shown "$shown_before"

menu_item 3  # "Переходный процесс…"
wait_until window_named "Переходный процесс" || { echo "the design view did not open"; exit 1; }
view=$found
wait_settled "$view"
shoot "$view" response

xdotool mousemove --window "$view" 268 168 click 1
wait_settled "$view"
shoot "$view" bode
xdotool mousemove --window "$view" 427 168 click 1
wait_settled "$view"
shoot "$view" margins

xdotool mousemove --window "$view" 363 49 click 1  # "Сравнить формы"
wait_until window_named "Сравнение форм" || { echo "the comparison did not open"; exit 1; }
forms=$found
wait_settled "$forms"
shoot "$forms" forms
"$closer" "$forms"

# Two stored designs: the shown alfa 13 and alfa 11, back on the first tab.
xdotool mousemove --window "$view" 90 168 click 1  # "Переходный процесс"
wait_settled "$view"
xdotool mousemove --window "$view" 466 49 click 1  # "Запомнить"
wait_settled "$view"
xdotool mousemove --window "$view" 103 21 click 1  # the alfa field
xdotool key ctrl+a
xdotool type --delay 50 "11"
xdotool key Return
wait_settled "$view"
xdotool mousemove --window "$view" 466 49 click 1
wait_settled "$view"
shoot "$view" stored-designs
"$closer" "$view"
wait_until windows_shown "$shown_before"

menu_item 5  # "Отчёт…"
wait_until window_named "Титульный лист отчёта" || { echo "the report's title dialog did not open"; exit 1; }
dialog=$found
wait_settled "$dialog"
shoot "$dialog" report-title
xdotool key Escape
wait_until windows_shown "$shown_before"

close_window "$closer"
[ "$status" -eq 0 ]

# The bar over the log: the file's part written with a point, which a Russian
# locale does not read.
sed -i 's/^part=.*/part=0.015/' "$work/modalsynth.txt"
start_window "$work/modalsynth"
wait_settled "$window"
shoot "$window" unread-values
close_window "$closer"
[ "$status" -eq 0 ]

# Every picture the chapters show was taken now.
missing=0
for picture in $(grep -oh 'images/[^)]*\.png' "$root"/doc/ru/[0-9][0-9]-*.md | sort -u); do
    [ -s "$out/${picture#images/}" ] || { echo "not taken: $picture"; missing=1; }
done
exit $missing
