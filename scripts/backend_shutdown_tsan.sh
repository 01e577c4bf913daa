#!/usr/bin/env bash
# Ends kirt-backend with SIGTERM again and again while clients pipeline requests into it, in a
# build with ThreadSanitizer: every end must be clean (exit status 0) and free of reports. A
# worker that has just answered must never reach a pool or a connection that shutdown already
# took down.
#
#   scripts/backend_shutdown_tsan.sh [rounds]            # 100 by default
#   KIRT_SHUTDOWN_PROGRAM=build/test/backend/kirt-backend scripts/backend_shutdown_tsan.sh
#                                                        # the same rounds on another build (ASan)
#
# Debian's Qt is not built with ThreadSanitizer, so it cannot see the ordering that Qt's event
# queue and mutexes give: with that Qt it reports every hand-over between threads through Qt
# (a queued call, a blocking queued call) as a race. A run that means something needs a Qt built
# with -fsanitize=thread (QT_DIR pointing at it); the AddressSanitizer run above catches a pool
# or connection used after it was freed.
#
# scripts/backend_tsan.supp holds the suppressions for what this ThreadSanitizer cannot see
# (a lock taken with a time-out); Qt itself is not instrumented.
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
export TSAN_OPTIONS="${TSAN_OPTIONS:-} halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/scripts/backend_tsan.supp"
python3 - "$program" "$rounds" <<'PY'
import os, socket, subprocess, sys, tempfile, threading, time

program, rounds = sys.argv[1], int(sys.argv[2])

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]

def pipeline(port, stop):
    # Bursts of requests without waiting for their answers, read only now and then.
    request = b"GET /rest/v1/workspaces?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" * 32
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
        clients = [threading.Thread(target=pipeline, args=(port, stop)) for _ in range(6)]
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
