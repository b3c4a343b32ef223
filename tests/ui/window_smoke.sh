#!/usr/bin/env bash
# Starts the real window under Xvfb, checks its caption, closes it as a window
# manager would and expects exit status 0.
set -euo pipefail
app=$1 closer=$2
if [ -z "${XVFB_INNER:-}" ]; then
    exec env XVFB_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

"$app" & pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "^Модальный метод ситеза$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window with the caption appeared"; kill $pid; exit 1; }
xprop -id "$window" WM_NAME _NET_WM_NAME
xwininfo -id "$window" | grep -q "Map State: IsViewable" || { echo "window not mapped"; exit 1; }

"$closer" "$window"
status=0
timeout 20 tail --pid=$pid -f /dev/null || { echo "window did not close"; kill $pid; exit 1; }
wait $pid || status=$?
echo "exit status $status"
[ "$status" -eq 0 ]
