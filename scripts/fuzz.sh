#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60), starting from its checked-in seed corpus. New inputs collect under
# build/fuzz/corpus; a crash leaves its input in build/fuzz/findings. Not part of the tests.
# KIRT_FUZZ_ONLY="<target> ..." runs only those targets; KIRT_FUZZ_PARALLEL=<n> runs n targets at a time
# (each target is one process on one core).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build_dir="${KIRT_FUZZ_BUILD_DIR:-build/fuzz}"
jobs="${KIRT_JOBS:-$(nproc)}"
only="${KIRT_FUZZ_ONLY:-}"

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DKIRT_FUZZ=ON -DKIRT_BUILD_TESTS=OFF
cmake --build "$build_dir" --parallel "$jobs"

mkdir -p "$build_dir/corpus" "$build_dir/findings"
# The allocator keeps freed memory instead of handing it back to the system in the middle of
# an input: on a busy machine those pauses alone ran past the one-second limit per input.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:allocator_release_to_os_interval_ms=-1:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin

parallel="${KIRT_FUZZ_PARALLEL:-1}"

# Runs one target and prints its verdict with the figures of its final statistics.
run_target() {
  local target="$1" seeds="$2"
  local work="$build_dir/corpus/$target" log="$build_dir/$target.log" binary
  mkdir -p "$work"
  binary="$(find "$build_dir" -type f -name "$target" -perm -u+x | head -n 1)"
  local verdict="ok"
  if ! "$binary" "$work" "$seeds" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build_dir/findings/$target-" \
      > "$log" 2>&1; then
    verdict="FAILED (see $log)"
  fi
  local execs per_second coverage
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  per_second="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  coverage="$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)"
  echo "== $target: $verdict; ${execs:-0} runs, ${per_second:-0}/s, ${coverage:-no coverage}"
  [ "$verdict" = "ok" ]
}

echo "running each target for ${seconds}s, $parallel at a time"
status=0
running=0
while IFS='=' read -r target seeds; do
  [ -n "$target" ] || continue
  if [ -n "$only" ] && [[ " $only " != *" $target "* ]]; then continue; fi
  if [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$target" "$seeds" &
  running=$((running + 1))
done < "$build_dir/fuzz_targets.txt"
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
