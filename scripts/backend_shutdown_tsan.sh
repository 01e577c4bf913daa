#!/usr/bin/env bash
# Ends kirt-backend with SIGTERM again and again while clients pipeline requests into it, in a
# build with ThreadSanitizer: every end must be clean (exit status 0) and free of reports. A
# worker that has just answered must never reach a pool or a connection that shutdown already
# took down. Half the clients pipeline refused requests, half a signed-in user's reads and
# writes, so the writers' lock and the database's workers are busy when the end comes.
#
#   scripts/backend_shutdown_tsan.sh [rounds]            # 100 by default
#   KIRT_SHUTDOWN_PROGRAM=build/test/backend/kirt-backend scripts/backend_shutdown_tsan.sh
#                                                        # the same rounds on another build (ASan)
#
# ThreadSanitizer sees an ordering between threads only where both sides are built with it.
# Debian's Qt is not, so with it every hand-over through Qt's event queue and mutexes (a queued
# call, a blocking queued call) shows as a race. scripts/qt_tsan.sh builds Qt's Core, Network and
# Sql with ThreadSanitizer from Debian's own source of the installed version; this script runs
# the server on them when KIRT_TSAN_QT names that build (the default place is build/qt-tsan):
#
#   scripts/qt_tsan.sh && scripts/backend_shutdown_tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-100}"
program="${KIRT_SHUTDOWN_PROGRAM:-}"
if [ -z "$program" ]; then
  build=build/tsan
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DKIRT_SANITIZE_THREAD=ON -DKIRT_BUILD_TESTS=OFF >/dev/null
  ninja -C "$build" -j4 -l 14 kirt-backend
  program="$build/backend/kirt-backend"
fi
qt_tsan="${KIRT_TSAN_QT:-$PWD/build/qt-tsan}"
if [ -f "$qt_tsan/lib/libQt6Core.so.6" ]; then
  export LD_LIBRARY_PATH="$qt_tsan/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  export QT_PLUGIN_PATH="$qt_tsan/plugins"
else
  echo "No Qt built with ThreadSanitizer at $qt_tsan (scripts/qt_tsan.sh): Qt's own hand-overs will show as races." >&2
fi
export TSAN_OPTIONS="${TSAN_OPTIONS:-} halt_on_error=1 exitcode=66 second_deadlock_stack=1"
python3 - "$program" "$rounds" <<'PY'
import json, os, socket, subprocess, sys, tempfile, threading, time

program, rounds = sys.argv[1], int(sys.argv[2])

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]

def signed_in(port, data):
    # A user of the test mode, and the headers of its requests.
    key = subprocess.run([program, "print-anon-key", "--data", data], check=True, capture_output=True).stdout.strip()
    body = json.dumps({"email": f"shutdown{port}@example.com", "password": "correct horse battery"}).encode()
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(b"POST /_test/users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                  + b"Connection: close\r\nContent-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)
        answer = b""
        while chunk := s.recv(65536):
            answer += chunk
    token = json.loads(answer.split(b"\r\n\r\n", 1)[1])["session"]["access_token"]
    return b"apikey: " + key + b"\r\nAuthorization: Bearer " + token.encode() + b"\r\n"

def pipeline(port, stop, auth=None):
    # Bursts of requests without waiting for their answers, read only now and then: refused
    # reads, or a signed-in user's reads and writes.
    if auth is None:
        request = b"GET /rest/v1/workspaces?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" * 32
    else:
        read = b"GET /rest/v1/workspaces?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + b"\r\n"
        write = (b"POST /rest/v1/rpc/ensure_personal_workspace HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth
                 + b"Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}")
        request = (read + write) * 16
    while not stop.is_set():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=2) as s:
                for _ in range(20):
                    if stop.is_set():
                        break
                    s.sendall(request)
                    s.recv(65536)
        except OSError:
            time.sleep(0.01)

failures = 0
for round in range(rounds):
    with tempfile.TemporaryDirectory() as data:
        port = free_port()
        server = subprocess.Popen([program, "--port", str(port), "--data", data, "--test-mode", "--quiet"],
                                  stderr=subprocess.PIPE)
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)
        stop = threading.Event()
        auth = signed_in(port, data)
        clients = [threading.Thread(target=pipeline, args=(port, stop, auth if i % 2 else None)) for i in range(6)]
        for c in clients:
            c.start()
        time.sleep(0.3)
        server.terminate()
        try:
            _, errors = server.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            server.kill()
            _, errors = server.communicate()
        stop.set()
        for c in clients:
            c.join()
        report = errors.decode(errors="replace")
        if server.returncode != 0 or "Sanitizer" in report:
            failures += 1
            print(f"round {round}: exit {server.returncode}\n{report[-4000:]}")
print(f"{rounds - failures} of {rounds} ends clean")
sys.exit(1 if failures else 0)
PY
