#!/usr/bin/env bash
# Regenerates the README's pictures with the game itself, in an offscreen window:
#   docs/race.png                  a race of a new career's fifth race, 5 s in (rivals ahead of the player)
#   docs/screens/<screen>-<size>.png   the start screen, a race with its HUD, the level-complete and the
#                                  game-over screens, at 540x960 and 1080x1920
#   docs/shop/<step>.png           the garage at 540x960: its first page, its second page and the car just
#                                  bought, along one visit of the driver's shopping habit
# Usage: bash scripts/screenshot.sh [shop]     (shop: only the garage's pictures)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target holdrace
game=build/release/app/holdrace
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p docs/screens docs/shop
export SDL_VIDEODRIVER=offscreen

# The garage: six races played headless pay for a car; then the idle driver, which never drives, loses
# the next race and on its game-over screen visits the garage with --shop: it opens it 0.6 s in, looks,
# swipes to the second page (about 1.3 s), presses buy (about 2.5 s), swipes back to the bought car and
# presses it (about 3.3 s) and closes the garage (about 4 s). Each picture is one run, at a time between
# two of those steps (the window's clock is real, so a slower machine shifts them a little). No ad is
# loaded, so no interstitial covers the screen first.
shop_pictures() {
  $game --headless --autoplay careful --races 6 --seed 1 --data-dir "$data/shop" --log-level warning >/dev/null
  for shot in first-page:1.0 second-page:2.2 bought:3.6; do
    rm -rf "$data/visit"
    cp -r "$data/shop" "$data/visit"
    $game --autoplay idle --shop --ad-fill-rate 0 --seed 1 --data-dir "$data/visit" \
      --screenshot "docs/shop/${shot%%:*}.png" \
      --screenshot-state GameOver --screenshot-at "${shot#*:}" --log-level warning >/dev/null
    echo "wrote docs/shop/${shot%%:*}.png"
  done
}
shop_pictures
if [ "${1:-}" = shop ]; then
  exit 0
fi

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
