#!/usr/bin/env bash
# Installs every Debian package Holdrace needs to build, run and test. Safe to run again:
# it asks apt only for what is missing and runs `apt-get update` only then. The console gets one line
# per step; the package manager's own output goes to build/setup.log.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang clang-format
  libsdl2-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev
  libfmt-dev libspdlog-dev libglm-dev libstb-dev libcli11-dev
  libgles-dev libegl-dev libgl-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libconcurrentqueue-dev
  xvfb xauth python3 python3-matplotlib
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed" >&2
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

log="$(cd "$(dirname "$0")/.." && pwd)/build/setup.log"
mkdir -p "$(dirname "$log")"
: >"$log"
run_step() {
  local what="$1"
  shift
  echo "setup: $what" >&2
  if ! "$@" >>"$log" 2>&1; then
    echo "setup: failed while $what; the last lines of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}

export DEBIAN_FRONTEND=noninteractive
run_step "updating the package lists" "${as_root[@]}" apt-get update
run_step "installing ${missing[*]}" \
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: done (package manager output in $log)" >&2
