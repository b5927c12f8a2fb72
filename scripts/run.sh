#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
# Without a display the program runs under a virtual X server: a screenshot of
# the main window is saved to prisk3k-screenshot.png and the program exits.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/app/prisk3k "$@"
fi

shot="$PWD/prisk3k-screenshot.png"
rm -f "$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" build/src/app/prisk3k --screenshot "$shot" "$@"
test -s "$shot"
echo "No display: the main window was started under Xvfb and its screenshot saved to $shot"
