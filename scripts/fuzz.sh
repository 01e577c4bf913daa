#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60), starting from its checked-in seed corpus. New inputs collect under
# build/fuzz/corpus; a crash leaves its input in build/fuzz/findings. Not part of the tests.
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

status=0
while IFS='=' read -r target seeds; do
  [ -n "$target" ] || continue
  if [ -n "$only" ] && [ "$target" != "$only" ]; then continue; fi
  work="$build_dir/corpus/$target"
  mkdir -p "$work"
  echo "== $target for ${seconds}s"
  binary="$(find "$build_dir" -type f -name "$target" -perm -u+x | head -n 1)"
  if ! "$binary" "$work" "$seeds" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build_dir/findings/$target-" \
      > "$build_dir/$target.log" 2>&1; then
    echo "!! $target failed: see $build_dir/$target.log"
    status=1
  fi
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|#[0-9]+.*DONE)' "$build_dir/$target.log" || true
done < "$build_dir/fuzz_targets.txt"
exit $status
