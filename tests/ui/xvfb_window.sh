# Helpers for the tests that run the real window under Xvfb; sourced.
# Re-runs the calling script under its own Xvfb display. The search for a free
# display starts at a random number, so that a display just closed by the
# previous test is not taken again while it is still going away.
run_under_xvfb() {
    if [ -z "${XVFB_INNER:-}" ]; then
        exec env XVFB_INNER=1 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" bash "$@"
    fi
}

# Starts the window ($1); sets $pid and $window, or fails.
start_window() {
    "$1" & pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name "^Модальный метод ситеза$" 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    echo "no window with the caption appeared"
    kill "$pid" 2>/dev/null
    return 1
}

# Closes the window as a window manager would, with the closer ($1); sets
# $status to the process's exit status.
close_window() {
    "$1" "$window"
    timeout 20 tail --pid="$pid" -f /dev/null || { echo "window did not close"; kill "$pid"; return 1; }
    status=0
    wait "$pid" || status=$?
    echo "exit status $status"
}
