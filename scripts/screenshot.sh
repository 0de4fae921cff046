#!/usr/bin/env bash
# Regenerates the README's pictures with the game itself, in an offscreen window:
#   docs/race.png                  a race of a new career's fifth race, 5 s in (rivals ahead of the player)
#   docs/screens/<screen>-<size>.png   the start screen, a race with its HUD, the level-complete and the
#                                  game-over screens, at 540x960 and 1080x1920
# Usage: bash scripts/screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target holdrace
game=build/release/app/holdrace
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p docs/screens
export SDL_VIDEODRIVER=offscreen

# the race picture: four races played headless first
$game --headless --autoplay careful --races 4 --seed 1 --data-dir "$data/race" --log-level warning >/dev/null
$game --autoplay careful --seed 1 --data-dir "$data/race" --screenshot docs/race.png \
  --screenshot-state Start --screenshot-at 5 --log-level warning >/dev/null

shot() {  # name size state seconds [game flags...]
  local name="$1" size="$2" state="$3" at="$4"
  shift 4
  rm -rf "$data/shot"
  $game --seed 1 --data-dir "$data/shot" --width "${size%x*}" --height "${size#*x}" \
    --screenshot "docs/screens/$name-$size.png" --screenshot-state "$state" --screenshot-at "$at" \
    --log-level warning "$@" >/dev/null
  echo "wrote docs/screens/$name-$size.png"
}
for size in 540x960 1080x1920; do
  shot start "$size" Idle 1.0                          # nobody presses Start
  shot race "$size" Start 6 --autoplay careful
  shot won "$size" LevelPass 0.5 --autoplay careful     # the first race of a career, won: the part fills
  shot lost "$size" GameOver 0.5 --autoplay idle        # never holding: a rival wins
done
