#!/usr/bin/env bash
# Starts Mirelt. Without a display, runs it under Xvfb for a few seconds (with a silent sound
# server if none is running) and saves a screenshot of its window.
set -euo pipefail
program=$(realpath "$1")
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
# The screenshot goes into the build folder, beside bin/.
shot=$(realpath -m "${MIRELT_SCREENSHOT:-$(dirname "$program")/../mirelt-screenshot.png}")
seconds=${MIRELT_RUN_SECONDS:-6}
echo "No display found: running Mirelt under Xvfb for $seconds seconds."

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the first free number from 90 on.
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Without a sound server the program would open with a message that sound is unavailable;
# a null sink lets it play into nothing instead.
if command -v pulseaudio >/dev/null && ! pactl info >/dev/null 2>&1; then
  export XDG_RUNTIME_DIR="$work/runtime" PULSE_RUNTIME_PATH="$work/runtime/pulse"
  mkdir -p "$PULSE_RUNTIME_PATH" && chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=true \
    --load="module-null-sink sink_name=silent" \
    --load="module-native-protocol-unix auth-anonymous=1" >"$work/pulse.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi

"$program" >"$work/mirelt.log" 2>&1 &
mirelt=$!
pids+=("$mirelt")
sleep "$seconds"
# The main window is the program's first window of its own class.
window=$(xwininfo -root -tree | awk '/ "Mirelt[^"]*": \("mirelt" "Mirelt"\)/ {print $1}' | sort | head -n 1)
if [ -z "$window" ]; then
  echo "Mirelt opened no window; its output:" >&2
  cat "$work/mirelt.log" >&2
  exit 1
fi
import -window "$window" "$shot"
echo "Screenshot of the window: $shot"
