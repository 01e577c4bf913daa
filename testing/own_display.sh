#!/usr/bin/env bash
# Runs a view test program on an X server of its own. View tests run side by side, and on a
# shared display each window's keyboard focus would be taken away by the next test's window.
# The server picks a free display number itself (-displayfd), so parallel runs never race.
set -euo pipefail

fd_file="$(mktemp)"
trap 'rm -f "$fd_file"' EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fd_file"' EXIT

for _ in $(seq 1 200); do
  [ -s "$fd_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display="$(head -n1 "$fd_file" | tr -d '[:space:]')"
[ -n "$display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
