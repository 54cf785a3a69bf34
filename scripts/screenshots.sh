#!/usr/bin/env bash
# Remakes the README's pictures: starts the desktop program under a virtual X display (Xvfb),
# runs the default plume and saves the main window, the plume figure, the profile and the
# numeric output into docs/. Needs a build (make build) and xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${KESTRAVA_BUILD:-$here/build}"
program="$build/src/app/kestrava"
[ -x "$program" ] || { echo "No desktop program at $program: run 'make build' first." >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: apt-get install xvfb xauth" >&2; exit 1; }

workdir=$(mktemp -d)
# A fresh application folder at a fixed place, so the pictures show the shipped defaults and the
# same file name each time they are made.
appfolder=/tmp/Kestrava
rm -rf "$appfolder"
trap 'rm -rf "$workdir" "$appfolder"' EXIT
mkdir -p "$here/docs"
LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb timeout 300 \
  xvfb-run -a -s "-screen 0 1280x900x24" "$program" --workdir "$appfolder" --screenshots "$workdir/shots"
for picture in main-window plume-figure profile-chart numeric-output; do
  cp "$workdir/shots/$picture.png" "$here/docs/$picture.png"
  echo "docs/$picture.png"
done
