#!/usr/bin/env bash
# Quick source checks that CI runs before building: every C++ file is formatted with the repository's
# .clang-format, and the game and app layers include no library or platform-internal header (they reach
# SDL, GL, Bullet, SQLite and the log only through the platform's public headers).
# Usage: bash scripts/check.sh [DIR]  (DIR defaults to the repository root)
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root"
status=0

mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | sort -u)
if [ ${#sources[@]} -gt 0 ]; then
  existing=()
  for f in "${sources[@]}"; do [ -f "$f" ] && existing+=("$f"); done
  if ! out=$(clang-format --dry-run -Werror "${existing[@]}" 2>&1); then
    echo "check: these files are not formatted (run: clang-format -i FILE):" >&2
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$out" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
    status=1
  fi
fi

# game/ and app/ see the platform only through platform/include.
forbidden='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((SDL2?/|SDL[_.])|(GL|GLES[0-9]*|EGL|KHR)/|(bullet/)?(btBulletDynamicsCommon|btBulletCollisionCommon|Bullet[A-Za-z]*/|LinearMath/)|sqlite3|spdlog/|([^">]*/)?platform/src/|src/)'
if hits=$(git ls-files -co --exclude-standard -- 'game/*' 'app/*' | grep -E '\.(cpp|h|hpp|inl)$' \
  | xargs -r grep -nHE "$forbidden" 2>/dev/null); then
  echo "check: game/ and app/ may not include library or platform-internal headers:" >&2
  sed 's/^/  /' <<<"$hits" >&2
  status=1
fi

if [ $status -eq 0 ]; then
  echo "check: formatting and layering are clean"
fi
exit $status
