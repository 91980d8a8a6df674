#!/usr/bin/env bash
# Sets up the machine, builds Ordavix and starts its window. On a machine
# without a display it runs the window's self-test under Xvfb instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/ordavix
fi
echo "run: no display here, so the window's self-test runs under Xvfb instead"
exec xvfb-run -a build/bin/ordavix --selftest
