#!/usr/bin/env bash
# Under Xvfb: right-clicks the real window's chart, chooses each item of its
# context menu and reads the picture back from the X clipboard.
set -euo pipefail
app=$1 closer=$2
if [ -z "${XVFB_INNER:-}" ]; then
    exec env XVFB_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$app" & pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "^Модальный метод ситеза$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared"; kill $pid; exit 1; }
sleep 0.5

# Copies through menu item number $1 and prints the clipboard picture's size.
copy_through_item() {
    printf 'old text' | xclip -selection clipboard
    xdotool mousemove --window "$window" 200 150 click 3
    sleep 0.5
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    sleep 0.5
    xclip -selection clipboard -t TARGETS -o > "$work/targets"
    grep -q '^image/png$' "$work/targets" || { echo "no picture on the clipboard:"; cat "$work/targets"; return 1; }
    if grep -q '^UTF8_STRING$\|^text/plain' "$work/targets"; then echo "old text still offered"; return 1; fi
    xclip -selection clipboard -t image/png -o > "$work/copy.png"
    identify -format '%wx%h\n' "$work/copy.png"
}

chart=$(copy_through_item 1)
echo "chart copy: $chart"
whole=$(copy_through_item 2)
echo "window copy: $whole"

"$closer" "$window"
timeout 20 tail --pid=$pid -f /dev/null || { kill $pid; exit 1; }
wait $pid
[ "$chart" = "742x337" ] && [ "$whole" = "742x607" ]
