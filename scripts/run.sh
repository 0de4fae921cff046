#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it: in a window when there is a display,
# otherwise one headless race with the careful autoplay driver. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "run: configuring the release build" >&2
cmake --preset release >/dev/null
echo "run: building" >&2
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "${SDL_VIDEODRIVER:-}" = offscreen ]; then
  exec build/release/app/holdrace "$@"
fi
exec build/release/app/holdrace --headless "$@"
