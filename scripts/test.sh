#!/usr/bin/env bash
# Sets up the machine, checks the C++ format, then builds and runs every test:
# the plain build, a ThreadSanitizer build of the engine, log and translation
# tests, an AddressSanitizer + UndefinedBehaviorSanitizer build of everything,
# and the libFuzzer targets (clang): their regression corpus, then a minute
# each, all at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/check_format.sh
jobs=$(nproc)

build() {  # build DIR SANITIZER [targets...]
  local dir=$1 san=$2; shift 2
  cmake -S . -B "$dir" -G Ninja -DORDAVIX_SANITIZE="$san" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" -j "$jobs" ${1:+--target "$@"}
}

build build ""
ctest --test-dir build --output-on-failure -j "$jobs"

# Under ThreadSanitizer: the engine (concurrent detections, Close during a
# run), the logs and the translation service's language lock.
export TSAN_OPTIONS="suppressions=$root/scripts/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
build build-tsan thread test_pii test_security test_i18n
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L '^test_(pii|security|i18n)$'
unset TSAN_OPTIONS

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
build build-asan address
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Fuzzing: scripts/fuzz.sh builds build-fuzz with clang and runs every target.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
bash scripts/fuzz.sh 60
