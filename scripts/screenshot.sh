#!/usr/bin/env bash
# Regenerates docs/race.png, the README's picture of a race, with the game itself: a new career's first
# four races played headless, then the next one in an offscreen window with the careful autoplay driver,
# a screenshot at 5 s of game time (a level whose rivals start ahead of the player).
# Usage: bash scripts/screenshot.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/race.png}"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target holdrace
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$(dirname "$out")"
build/release/app/holdrace --headless --autoplay careful --races 4 --seed 1 --data-dir "$data" \
  --log-level warning >/dev/null
SDL_VIDEODRIVER=offscreen build/release/app/holdrace --autoplay careful --seed 1 --data-dir "$data" \
  --screenshot "$out" --screenshot-at 5 --max-seconds 6 --log-level warning
echo "wrote $out"
