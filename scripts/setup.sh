#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kirt needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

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
  # libraries
  qcoro-qt6-dev libqrencode-dev qtkeychain-qt6-dev libsodium-dev
  # the mail proxy: IMAP client and MIME reader
  libetpan-dev libgmime-3.0-dev
  # the public roots the app carries besides the system's own
  ca-certificates
  # tests, benchmarks and fuzzing
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri
  clang libclang-rt-14-dev
  # an independent QR decoder for the QR encoder's tests
  zbar-tools
  # the IMAP server and the certificate tool of the mail proxy's tests
  dovecot-imapd openssl
)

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
