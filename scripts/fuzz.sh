#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehavior-
# Sanitizer) into build-fuzz, replays the committed regression corpus
# (tests/fuzz/regressions/<target>/), then fuzzes every target in parallel,
# starting from seeds made of tests/fixtures.
#
#   bash scripts/fuzz.sh               # every target for 60 s (what CI runs)
#   bash scripts/fuzz.sh 3600          # an hour each, by hand
#   bash scripts/fuzz.sh 600 pdf_text  # one target
#
# A crash, leak or time-out fails the run; its input is kept under
# build-fuzz/findings/<target>/. Every fault found gets fixed and its input
# added to the regression corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(docx_text pdf_text docx_redact tokenizer rules)
jobs=$(nproc)

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DORDAVIX_SANITIZE=fuzz \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Per input: the readers are bounded to about 10 s and 1 GB unsanitized.
flags=(-timeout=60 -rss_limit_mb=3072 -malloc_limit_mb=3072 -print_final_stats=0)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seeds per target, copied so that fuzzing never writes into the repository.
seeds() {
  local target=$1 dir=$work/corpus/$1
  mkdir -p "$dir"
  case $target in
    docx_text|docx_redact) cp tests/fixtures/docs/*.docx "$dir"/ ;;
    pdf_text) cp tests/fixtures/docs/*.pdf "$dir"/ ;;
    tokenizer)
      for t in tests/fixtures/tokenizers/*.json; do
        { cat "$t"; printf '\0'; head -c 2000 tests/fixtures/letters/mixed_letter.txt; } >"$dir/$(basename "$t")"
      done ;;
    rules) split -b 4000 tests/fixtures/letters/mixed_letter.txt "$dir/letter-" ;;
  esac
  if [ -d "tests/fuzz/regressions/$target" ]; then cp tests/fuzz/regressions/"$target"/* "$dir"/ 2>/dev/null || true; fi
  echo "$dir"
}

status=0
# The regression corpus: every committed input once.
for t in "${targets[@]}"; do
  regressions=(tests/fuzz/regressions/"$t"/*)
  [ -e "${regressions[0]}" ] || continue
  if ! build-fuzz/bin/fuzz_"$t" "${flags[@]}" "${regressions[@]}" >"$work/$t.replay.log" 2>&1; then
    echo "fuzz: $t fails on its regression corpus:" >&2
    tail -40 "$work/$t.replay.log" >&2
    status=1
  fi
done

# Every target at once, each for the given time.
pids=()
for t in "${targets[@]}"; do
  corpus=$(seeds "$t")
  mkdir -p "build-fuzz/findings/$t"
  build-fuzz/bin/fuzz_"$t" "${flags[@]}" -max_total_time="$seconds" \
    -artifact_prefix="build-fuzz/findings/$t/" "$corpus" >"$work/$t.log" 2>&1 &
  pids+=("$!")
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $t: $(grep -Eo 'Done [0-9]+ runs' "$work/$t.log" | tail -1) in ${seconds} s, no fault"
  else
    echo "fuzz: $t found a fault (input under build-fuzz/findings/$t/):" >&2
    tail -60 "$work/$t.log" >&2
    status=1
  fi
done
exit $status
