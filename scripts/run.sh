#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and starts the modalsynth window with the
# shipped parameter file beside it. Without a display it runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
app=$root/build/bin/modalsynth
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app"
fi
echo "No display: starting modalsynth under Xvfb (close it with Ctrl+C)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$app"
