#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kirt needs, and the pinned npm
# packages of the client conformance test. Safe to run again: what is there already is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6.4 and the QML modules the views import
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev
  libqt6sql6-sqlite qt6-qpa-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects qml6-module-qtqml
  # the embedded web views: the web engine and its web channel, as QML modules
  qt6-webengine-dev qt6-webchannel-dev qml6-module-qtwebengine qml6-module-qtwebchannel
  # the host's frame property on X11
  libxcb1-dev
  # libraries
  qcoro-qt6-dev libqrencode-dev qtkeychain-qt6-dev libsodium-dev libsqlite3-dev libical-dev
  # reads large JSON pages and files straight into records
  libsimdjson-dev
  # the mail proxy: IMAP client and MIME reader
  libetpan-dev libgmime-3.0-dev
  # the backend's strict HTTP request parser (Boost.Beast, headers only)
  libboost-dev
  # the public roots the app carries besides the system's own
  ca-certificates
  # tests, benchmarks and fuzzing
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri
  # a session bus of the host test's own, where it offers the desktop portal's colour scheme
  dbus-daemon
  clang libclang-rt-14-dev
  # the CalDAV server the calendar proxy is tested against, and the certificate maker for it
  radicale openssl
  # an independent QR decoder for the QR encoder's tests
  zbar-tools
  # the text fonts that Debian ships
  fonts-inter fonts-roboto-unhinted fonts-jetbrains-mono
  # rename the packaged fonts at build time (and read their WOFF2 files)
  python3-fonttools python3-brotli
  # the IMAP server the mail proxy is tested against
  dovecot-imapd
)
# Node and npm run the hosted backend's public JavaScript client against kirt-backend. A Node
# from another source may already bring its own npm, which conflicts with Debian's package.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
echo "setup: all ${#packages[@]} packages present"

# Fonts that Debian does not ship, and the icon font, come from the npm registry at pinned
# versions. They land in a cache folder outside the tree; the build compiles them into the
# app's resources and reaches no network itself.
npm_dir="${KIRT_NPM_DIR:-$HOME/.cache/kirt/npm}"
npm_packages=(
  lucide-static@1.62.0
  @fontsource/onest@5.3.1 @fontsource/hanken-grotesk@5.3.0 @fontsource/plus-jakarta-sans@5.3.0
  @fontsource/poppins@5.3.0 @fontsource/outfit@5.3.0 @fontsource/lora@5.3.0
)
npm_missing=0
for p in "${npm_packages[@]}"; do
  name="${p%@*}"; version="${p##*@}"
  manifest="$npm_dir/node_modules/$name/package.json"
  if [ ! -f "$manifest" ] || ! grep -q "\"version\": \"$version\"" "$manifest"; then npm_missing=1; fi
done
if [ "$npm_missing" -eq 1 ]; then
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-save --no-audit --no-fund --no-package-lock "${npm_packages[@]}"
fi
echo "setup: ${#npm_packages[@]} npm font packages present in $npm_dir"

# The JavaScript client and its socket transport, at the versions the lock file pins, outside the
# sources (build/ is ignored). Reinstalled only when the lock file changed.
js_source="testing/js_client"
js_dir="${KIRT_JS_CLIENT_DIR:-$PWD/build/js-client}"
if [ ! -d "$js_dir/node_modules" ] || ! cmp -s "$js_source/package-lock.json" "$js_dir/package-lock.json"; then
  mkdir -p "$js_dir"
  cp "$js_source/package.json" "$js_source/package-lock.json" "$js_dir/"
  (cd "$js_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
echo "setup: JavaScript client in $js_dir"
