#!/usr/bin/env bash
# Configures and builds Kirt with AddressSanitizer and UndefinedBehaviorSanitizer, then runs
# every test through CTest. Views are tested on a virtual X display. The code is optimised and
# built with QT_NO_DEBUG as the release build is, so a fault that only a release build shows
# (GCC's coroutine frames among them) shows in the tests too; asserts of our own stay on.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${KIRT_BUILD_DIR:-build/test}"
jobs="${KIRT_JOBS:-$(nproc)}"

# Share compiled objects between clones in different folders, precompiled headers included.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" \
  -DKIRT_SANITIZE=ON \
  -DKIRT_BUILD_TESTS=ON
cmake --build "$build_dir" --parallel "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build_dir"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$jobs" "$@"
