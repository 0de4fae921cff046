#!/usr/bin/env bash
# Sets up the machine, checks formatting and layering, builds and runs the whole test suite: the default
# build with every test, then the threading tests again under ThreadSanitizer, then the sanitizer pass
# (scripts/sanitize.sh: every test, short careers and the fuzz targets under AddressSanitizer and
# UndefinedBehaviorSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j "$jobs"

bash scripts/sanitize.sh
echo "all tests passed"
