#!/usr/bin/env bash
# The balancing report: plays many headless careers side by side (each strategy × each seed, one process
# per career), then writes one CSV row per race and draws docs/balance.png.
#
#   bash scripts/balance.sh                                  # 3 strategies × 20 careers of 40 races
#   bash scripts/balance.sh --careers 4 --races 10 --jobs 4  # a quick look
#
# Options: --careers N (seeds 1..N), --races N (per career), --strategies "careful reckless idle",
# --jobs N (careers at once; default: the number of processors), --binary PATH (default: builds the
# release preset), --out DIR (career files and CSV; default build/balance), --png FILE (default
# docs/balance.png).
set -euo pipefail
cd "$(dirname "$0")/.."

careers=20
races=40
strategies="careful reckless idle"
jobs="$(nproc 2>/dev/null || echo 2)"
binary=""
out="build/balance"
png="docs/balance.png"

usage() {
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
number() {  # flag value
  [[ "$2" =~ ^[1-9][0-9]*$ ]] || { echo "balance: $1 needs a whole number above 0, not '$2'" >&2; exit 2; }
}
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { [ "$1" = -h ] || [ "$1" = --help ] || echo "balance: $1 needs a value" >&2; usage; }
  case "$1" in
    --careers) number "$1" "$2"; careers="$2" ;;
    --races) number "$1" "$2"; races="$2" ;;
    --jobs) number "$1" "$2"; jobs="$2" ;;
    --strategies) strategies="$2" ;;
    --binary) binary="$2" ;;
    --out) out="$2" ;;
    --png) png="$2" ;;
    *) echo "balance: unknown option $1" >&2; usage ;;
  esac
  shift 2
done
for s in $strategies; do
  case "$s" in
    careful | reckless | idle) ;;
    *) echo "balance: --strategies takes careful, reckless and idle, not '$s'" >&2; exit 2 ;;
  esac
done

if [ -z "$binary" ]; then
  bash scripts/setup.sh
  echo "balance: building the release preset" >&2
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs" >/dev/null
  binary="build/release/app/holdrace"
fi
[ -x "$binary" ] || { echo "balance: no game executable at $binary" >&2; exit 2; }
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

runs="$out/runs"
rm -rf "$runs"
mkdir -p "$runs"
total=$(( $(wc -w <<<"$strategies") * careers ))
echo "balance: $total careers of $races races, $jobs at a time" >&2
start=$SECONDS

# One career: its race lines to STRATEGY-SEED.jsonl, the game's log beside it. A career that ends
# early (the driver gave up, or the game failed) is noted and the report uses the races it has.
export binary races runs
for s in $strategies; do
  for seed in $(seq 1 "$careers"); do echo "$s $seed"; done
done | xargs -P "$jobs" -L 1 bash -c '
  name="$0-$1"
  data="$(mktemp -d)"
  code=0
  "$binary" --headless --autoplay "$0" --races "$races" --seed "$1" --data-dir "$data" \
    --log-level warning >"$runs/$name.jsonl" 2>"$runs/$name.log" || code=$?
  [ "$code" -eq 0 ] || echo "balance: $name ended early (exit $code); see $runs/$name.log" >&2
  rm -rf "$data"
'
echo "balance: careers played in $(( SECONDS - start )) s" >&2

# Debian's matplotlib belongs to the system interpreter, which another python3 on PATH may hide.
python=python3
python3 -c 'import matplotlib' 2>/dev/null || python=/usr/bin/python3
"$python" tools/balance_report.py --runs "$runs" --csv "$out/races.csv" --png "$png" \
  --title "Holdrace balancing: $careers careers of $races races per strategy"
