#!/usr/bin/env bash
# Runs a command with a display: the one we have, else a virtual X server, else SDL's offscreen driver.
set -u
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
fi
export SDL_VIDEODRIVER=offscreen
exec "$@"
