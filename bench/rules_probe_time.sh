#!/usr/bin/env bash
# Times `ordavix-probe rules --round` over 1 MB of mixed legal text on one
# core, as a user of the probe sees it: the whole process, rule tables
# included, and the same process on an empty text (the start-up alone).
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

whole=$(best "$work/text.txt")
startup=$(best "$work/empty.txt")
echo "ordavix-probe rules --round, $(wc -c <"$work/text.txt") bytes, one core: ${whole} ms"
echo "the same on an empty text (start-up, rule tables): ${startup} ms"
echo "post-processing itself: $((whole - startup)) ms"
