# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the tests that run the real window under Xvfb; sourced.
# Re-runs the calling script under a display of its own: Xvfb picks a free
# display number itself and writes it once it accepts connections, so no
# number is guessed and no client connects too early (a 1280x1024 screen, or
# XVFB_SCREEN). The server goes when the script ends.
run_under_xvfb() {
    [ -n "${XVFB_INNER:-}" ] && return 0
    require_tools Xvfb xdotool xdpyinfo xwininfo xprop xclip identify
    local number_file server status=0
    number_file=$(mktemp)
    # -noreset: the server must not reset when a client (the readiness check,
    # xdotool) disconnects, or the window could not connect meanwhile.
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
    server=$!
    # Ready means a client can connect, not only that a number was written.
    if ! wait_until test -s "$number_file" || ! DISPLAY=":$(head -n1 "$number_file")" wait_until display_answers; then
        echo "Xvfb did not start"
        kill "$server" 2>/dev/null
        exit 1
    fi
    XVFB_INNER=1 DISPLAY=":$(head -n1 "$number_file")" bash "$@" || status=$?
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null || true
    rm -f "$number_file"
    exit "$status"
}

# Skips the test (status 77, CTest's SKIP_RETURN_CODE) with the reason when a
# tool it needs is not installed; under CI (the variable CI set) fails it instead.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        if [ -n "${CI:-}" ]; then
            echo "$tool is not installed"
            exit 1
        fi
        echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    done
}

# Makes a scratch folder, $work, removed when the script ends.
make_work_dir() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# Polls (every 0.05 s, for at most 30 s) until the command "$@" succeeds.
wait_until() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

display_answers() {
    xdpyinfo >/dev/null 2>&1
}

# True while the process $1 runs (a finished child that was not waited for is
# a zombie, which kill -0 would still find).
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ "$state" != Z* ]]
}

# The process's windows that are mapped and viewable, one id a line.
visible_windows() {
    xdotool search --onlyvisible --classname modalsynth 2>/dev/null || true
}

# True when the window with the main caption is mapped and viewable; sets $window.
main_window_viewable() {
    window=$(xdotool search --onlyvisible --name "^Модальный метод ситеза$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && [[ "$(xwininfo -id "$window" 2>/dev/null)" == *"Map State: IsViewable"* ]]
}

# True when the process shows exactly $1 viewable windows (the main one and popups).
windows_shown() {
    [ "$(visible_windows | wc -l)" -eq "$1" ]
}

# True when the window is viewable; fails the wait at once when its process ended.
window_up_or_process_gone() {
    main_window_viewable || ! running "$pid"
}

# Starts the window ($1) and waits until it is viewable; sets $pid and $window, or fails.
start_window() {
    "$1" & pid=$!
    window=""
    if wait_until window_up_or_process_gone && main_window_viewable; then
        return 0
    fi
    running "$pid" && echo "the window with the caption was not mapped" || echo "the window's process ended before its window showed"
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
