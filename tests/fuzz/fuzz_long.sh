#!/bin/sh
# Longer fuzzing than the test command's ten seconds a target:
#   tests/fuzz/fuzz_long.sh [seconds per target, default 600] [build dir, default build/fuzz]
# Builds the sanitizer preset into the build dir, then runs every target on all cores. New
# inputs collect in <build dir>/fuzz-corpus/<target>; a failing input is saved there as
# crash-*, and `<target> <file>` replays it. Copy inputs worth keeping into the committed
# seed corpus (tests/fuzz/corpus/<target>).
set -eu
seconds=${1:-600}
build=${2:-build/fuzz}
cd "$(dirname "$0")/../.."
cmake --preset asan -B "$build" >/dev/null
cmake --build "$build" --target profile_read_fuzzer profile_write_fuzzer text_fuzzer
jobs=$(nproc)
for target in profile_read_fuzzer profile_write_fuzzer text_fuzzer; do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: $seconds s on $jobs cores"
  (cd "$corpus" && "$OLDPWD/$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -fork="$jobs" -print_final_stats=1 . "$OLDPWD/tests/fuzz/corpus/$target")
done
