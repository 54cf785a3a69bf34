#!/usr/bin/env bash
# Starts the desktop program when there is a display; otherwise runs the default plume run on
# the command line and says so.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/src/app/kestrava" ]; then
  exec "$build/src/app/kestrava" "$@"
fi
echo "No display found: running the default plume run on the command line (kestrava-cli run)."
exec "$build/src/app/kestrava-cli" run "$@"
