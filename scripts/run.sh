#!/usr/bin/env bash
# Sets up the machine, builds Ordavix and runs it on a short sample text.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
sample='Sehr geehrte Frau Müller, bitte rufen Sie mich unter +41 44 123 45 67 an.'
echo "== words of: $sample"
printf '%s' "$sample" | build/bin/ordavix-probe split
echo "== word windows"
printf '%s' "$sample" | build/bin/ordavix-probe chunk --max 6 --overlap 2
