#!/usr/bin/env bash
# Renders the views in the light and dark theme and in both languages as PNG files in
# build/screenshots for review. The pictures are made by the view tests themselves (every test
# program of a component folder and of the pages); nothing here is committed. Arguments narrow
# the run to those test programs, e.g. `scripts/screenshots.sh test_app_components_kit`.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${KIRT_BUILD_DIR:-build/test}"
out_dir="${KIRT_SCREENSHOT_DIR:-$PWD/build/screenshots}"
jobs="${KIRT_JOBS:-$(nproc)}"

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" \
    -DKIRT_SANITIZE=ON -DKIRT_BUILD_TESTS=ON
fi
if [ "$#" -gt 0 ]; then
  programs=("$@")
else
  programs=()
  for dir in app/components/*/ app/pages/; do
    [ -d "$dir" ] || continue
    name="${dir%/}"
    programs+=("test_${name//\//_}")
  done
fi
cmake --build "$build_dir" --parallel "$jobs" --target "${programs[@]}"
mkdir -p "$out_dir"
for program in "${programs[@]}"; do
  KIRT_SCREENSHOT_DIR="$out_dir" QT_QPA_PLATFORM=xcb TZ=Europe/Berlin LANG=C.UTF-8 \
    ASAN_OPTIONS="detect_leaks=0:strict_string_checks=0" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$build_dir/app/$program"
done
echo "screenshots: $out_dir"
ls "$out_dir"
