#!/usr/bin/env bash
# The sanitizer pass of the CI. The "asan" build (AddressSanitizer and UndefinedBehaviorSanitizer) runs
# the whole test suite, then a short headless career with each autoplay driver; then, when clang is
# present, each libFuzzer target in fuzz/ runs for a short time from a corpus seeded with the broken
# content of tests/data/broken/ and the shipped assets. About 16 minutes on two cores.
#
#   bash scripts/sanitize.sh              the pass scripts/test.sh runs
#   bash scripts/sanitize.sh --soak 1000  instead: a career of 1,000 races with each driver, under the
#                                         same sanitizers (on demand; about half an hour on two cores)
#
# FUZZ_SECONDS (default 25) sets how long each fuzz target runs.
set -euo pipefail
cd "$(dirname "$0")/.."

soak=0
case "${1:-}" in
  "") ;;
  --soak)
    soak="${2:-}"
    if ! [[ "$soak" =~ ^[1-9][0-9]{0,6}$ ]]; then
      echo "sanitize: --soak needs a number of races (1 to 9999999), not '${soak}'" >&2
      exit 2
    fi
    ;;
  *)
    echo "usage: bash scripts/sanitize.sh [--soak RACES]" >&2
    exit 2
    ;;
esac
fuzz_seconds="${FUZZ_SECONDS:-25}"

bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Every report is fatal, and leaks count.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake --preset asan -DHOLDRACE_BENCH=OFF >/dev/null
if [ "$soak" -gt 0 ]; then
  cmake --build --preset asan -j "$jobs" --target holdrace
else
  cmake --build --preset asan -j "$jobs"
fi
holdrace=build/asan/app/holdrace

# A window loads Mesa's software GL driver and unloads it at exit, and the pointers the driver keeps to
# its allocations go with it: LeakSanitizer would report those as leaks in code it can no longer name.
# Loaded for the whole process (after the sanitizer runtime, which must come first), the driver keeps
# them reachable, and leaks of our own are still reported.
runtime="$(ldd "$holdrace" | awk '/libasan\.so/ {print $3}')"
driver="/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)/dri/swrast_dri.so"
preload=""
if [ -f "$runtime" ] && [ -f "$driver" ]; then
  preload="$runtime $driver"
fi

# career STRATEGY RACES: a headless career in a fresh data folder; it must end by itself (exit code 0)
# with one race line per race.
career() {
  local strategy="$1" races="$2" dir="$work/career-$1"
  mkdir -p "$dir"
  local code=0
  "$holdrace" --headless --autoplay "$strategy" --races "$races" --seed 1 --data-dir "$dir/data" \
    --log-level error >"$dir/races.jsonl" 2>"$dir/log" || code=$?
  local lines
  lines=$(wc -l <"$dir/races.jsonl")
  if [ "$code" -ne 0 ] || [ "$lines" -ne "$races" ]; then
    echo "sanitize: the $strategy career ended with exit code $code after $lines of $races races:" >&2
    tail -n 40 "$dir/log" >&2
    return 1
  fi
  echo "sanitize: $races $strategy races, clean"
}

# careers RACES: the three drivers side by side.
careers() {
  local pids=() failed=0
  for strategy in careful reckless idle; do
    career "$strategy" "$1" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return "$failed"
}

if [ "$soak" -gt 0 ]; then
  careers "$soak"
  echo "sanitize: soak of $soak races per driver passed"
  exit 0
fi

LD_PRELOAD="$preload" ctest --preset asan -j "$jobs" --timeout 900
careers 20

# seeds TARGET DIR: fills DIR with the corpus a fuzz target starts from: the broken cases and the
# smaller shipped files of the kind it reads.
seeds() {
  local target="$1" dir="$2" n=0
  mkdir -p "$dir"
  case "$target" in
    fuzz_settings) pattern='(ProjectSettings/physics|Other/names)\.json$' ;;
    fuzz_templates) pattern='(Scenes|Prefabs)/.*\.json$' ;;
    *) pattern='.' ;;
  esac
  while IFS= read -r file; do
    n=$((n + 1))
    cp "$file" "$dir/seed-$n-$(basename "$file")"
  done < <({ find tests/data/broken -type f && find assets -type f -size -20k; } | grep -E "$pattern" | sort)
}

if command -v clang++ >/dev/null 2>&1; then
  targets=()
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}"
  pids=()
  names=()
  for name in "${targets[@]}"; do
    fuzzer="build/fuzz/fuzz/$name"
    seeds "$name" "$work/$name/corpus"
    mkdir -p "$work/$name/found" build/fuzz/artifacts
    # new inputs go to a scratch folder (the seeds in the repository stay as they are); an input that
    # fails is kept in build/fuzz/artifacts to run again
    "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2560 \
      -artifact_prefix="build/fuzz/artifacts/$name-" "$work/$name/found" "$work/$name/corpus" \
      >"$work/$name/log" 2>&1 &
    pids+=($!)
    names+=("$name")
  done
  failed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "sanitize: ${names[$i]} ran ${fuzz_seconds} s, clean"
    else
      echo "sanitize: ${names[$i]} found a fault:" >&2
      tail -n 60 "$work/${names[$i]}/log" >&2
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
else
  echo "sanitize: clang is missing; the fuzz targets do not run" >&2
fi
echo "sanitize: passed"
