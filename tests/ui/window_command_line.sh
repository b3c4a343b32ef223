#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's command line: a bad one is refused at once with its reason and
# status 64, before any window shows.
set -uo pipefail
app=$1
fail=0
for args in "--params" "--bogus" "--params a b"; do
    err=$(QT_QPA_PLATFORM=offscreen timeout 20 "$app" $args 2>&1 >/dev/null)
    status=$?
    reason=$(printf '%s\n' "$err" | grep '^modalsynth: ')
    echo "$args -> status $status: $reason"
    [ "$status" -eq 64 ] && [ -n "$reason" ] && [[ "$err" == *"Usage: modalsynth [--params FILE]"* ]] || fail=1
done
exit $fail
