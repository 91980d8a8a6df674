#!/usr/bin/env bash
# Times `ordavix-probe rules --round` over 1 MB of mixed legal text on one
# core, as a user of the probe sees it: the whole process, rule tables
# included, and the same process on an empty text (the start-up alone);
# then the first result for a one-page letter, `ordavix-probe rules` on
# tests/fixtures/letters/mixed_letter.txt with every core, from process
# start (goal: within 300 ms).
#
#   bash bench/rules_probe_time.sh [build-dir]   # default: build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="${1:-$root/build}/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/bench_rules" --write "$work/text.txt" >/dev/null
: >"$work/empty.txt"

best() {  # best of three wall-clock runs, in milliseconds
  local file=$1 best=
  for _ in 1 2 3; do
    local t0 t1 ms
    t0=$(date +%s%N)
    taskset -c 0 "$bin/ordavix-probe" rules --round --lang unknown <"$file" >/dev/null
    t1=$(date +%s%N)
    ms=$(((t1 - t0) / 1000000))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

letter() {  # median of nine wall-clock runs of the letter, in milliseconds
  local times=()
  for _ in 1 2 3 4 5 6 7 8 9; do
    local t0 t1
    t0=$(date +%s%N)
    "$bin/ordavix-probe" rules <"$root/tests/fixtures/letters/mixed_letter.txt" >/dev/null
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 5p
}

whole=$(best "$work/text.txt")
startup=$(best "$work/empty.txt")
echo "ordavix-probe rules --round, $(wc -c <"$work/text.txt") bytes, one core: ${whole} ms"
echo "the same on an empty text (start-up, rule tables): ${startup} ms"
echo "post-processing itself: $((whole - startup)) ms"
ms=$(letter)
echo "ordavix-probe rules on the one-page letter, all cores: ${ms} ms (median of 9; goal: within 300 ms)"
