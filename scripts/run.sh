#!/usr/bin/env bash
# Starts Mirelt. Without a display, runs it under Xvfb for a few seconds and saves a screenshot.
set -euo pipefail
program=$1
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
shot=${MIRELT_SCREENSHOT:-$(pwd)/mirelt-screenshot.png}
echo "No display found: running Mirelt under Xvfb for a few seconds."
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$1" & pid=$!
  sleep "${MIRELT_RUN_SECONDS:-6}"
  import -window root "$2"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
' _ "$program" "$shot"
echo "Screenshot of the window: $shot"
