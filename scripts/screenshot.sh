#!/usr/bin/env bash
# Regenerates docs/race.png, the README's picture of a race, with the game itself: an offscreen window,
# the careful autoplay driver, a screenshot at 8 s of game time. Usage: bash scripts/screenshot.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/race.png}"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target holdrace
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$(dirname "$out")"
SDL_VIDEODRIVER=offscreen build/release/app/holdrace --autoplay careful --seed 1 --data-dir "$data" \
  --screenshot "$out" --screenshot-at 8 --max-seconds 9 --log-level warning
echo "wrote $out"
