#!/usr/bin/env bash
# Builds Kirt when needed, starts the local backend on loopback with its data folder under the
# user's data directory (or reuses the one already serving that folder) and opens the app
# against it. A backend this script started is stopped when the app closes.
#
#   KIRT_RUN_BUILD_DIR  build folder (build/run), a plain release build without sanitizers
#   KIRT_BACKEND_DATA   the backend's data folder (${XDG_DATA_HOME:-~/.local/share}/kirt-backend)
#   KIRT_BACKEND_PORT   the port to start the backend on (54321; a free one when taken)
#   KIRT_JOBS           build jobs (all cores)
# Arguments are passed to the app (the host program Kirt).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${KIRT_RUN_BUILD_DIR:-build/run}"
data_dir="${KIRT_BACKEND_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/kirt-backend}"
port="${KIRT_BACKEND_PORT:-54321}"
jobs="${KIRT_JOBS:-$(nproc)}"

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIRT_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build_dir" --target Kirt kirt-backend --parallel "$jobs"
backend="$build_dir/backend/kirt-backend"
app="$build_dir/windows_host/Kirt"

mkdir -p "$data_dir"
chmod 700 "$data_dir"
url_file="$data_dir/run-url"

# The folder is served when the backend's lock names a live kirt-backend; its address is the
# one this script noted when it started it, checked by connecting to it.
serving_url() {
  local lock="$data_dir/server.lock" pid url hostport
  [ -f "$lock" ] || return 1
  pid="$(head -n 1 "$lock")"
  [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "kirt-backend" ] || return 1
  url="$(cat "$url_file" 2>/dev/null || echo "http://127.0.0.1:$port")"
  hostport="${url#http://}"
  timeout 2 bash -c "exec 3<>/dev/tcp/${hostport%%:*}/${hostport##*:}" 2>/dev/null || return 1
  echo "$url"
}

started_pid=""
stop_backend() {
  if [ -n "$started_pid" ] && kill -0 "$started_pid" 2>/dev/null; then
    kill "$started_pid"
    wait "$started_pid" 2>/dev/null || true
  fi
}
trap stop_backend EXIT

start_backend() {
  local log="$data_dir/backend.log" try url=""
  for try in "$port" 0; do
    : >"$log"
    "$backend" --quiet --host 127.0.0.1 --port "$try" --data "$data_dir" >"$log" 2>&1 &
    started_pid=$!
    for _ in $(seq 100); do
      url="$(sed -n 's/^kirt-backend listening on //p' "$log")"
      [ -n "$url" ] && break
      kill -0 "$started_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$url" ]; then
      echo "$url" >"$url_file"
      echo "$url"
      return 0
    fi
    stop_backend
    started_pid=""
  done
  echo "kirt-backend did not start:" >&2
  cat "$log" >&2
  return 1
}

if url="$(serving_url)"; then
  echo "Using the kirt-backend already serving $data_dir at $url" >&2
elif [ -f "$data_dir/server.lock" ] && pid="$(head -n 1 "$data_dir/server.lock")" \
     && [[ "$pid" =~ ^[0-9]+$ ]] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "kirt-backend" ]; then
  echo "kirt-backend (process $pid) serves $data_dir at an address this script does not know; stop it first" >&2
  exit 1
else
  start_backend >"$data_dir/run-url.tmp"
  url="$(cat "$data_dir/run-url.tmp")"
  rm -f "$data_dir/run-url.tmp"
  echo "Started kirt-backend for $data_dir at $url" >&2
fi

anon_key="$("$backend" print-anon-key --data "$data_dir")"
KIRT_BACKEND_URL="$url" KIRT_BACKEND_ANON_KEY="$anon_key" "$app" "$@"
