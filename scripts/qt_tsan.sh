#!/usr/bin/env bash
# Builds Qt's Core, Network and Sql with ThreadSanitizer, from Debian's own source of the Qt that
# is installed, into build/qt-tsan: the same version, so the programs built against Debian's Qt
# run on these libraries unchanged (scripts/backend_shutdown_tsan.sh does). Qt's other modules,
# its tools' use and everything else stay Debian's. Needs a deb-src line for bookworm in apt's
# sources; takes about an hour on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=build/qt-tsan-src
build_dir=build/qt-tsan
version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
if [ ! -f "$source_dir/CMakeLists.txt" ]; then
  mkdir -p build/qt-tsan-package
  if ! (cd build/qt-tsan-package && apt-get source --download-only "qt6-base=$version"); then
    echo "apt-get cannot fetch the source of qt6-base $version: add a 'deb-src' entry for bookworm to apt's sources and run apt-get update." >&2
    exit 1
  fi
  rm -rf "$source_dir"
  dpkg-source -x build/qt-tsan-package/qt6-base_*.dsc "$source_dir"
fi
# Debian's own choices where they shape Core's and Network's interface; no GUI.
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DFEATURE_sanitize_thread=ON -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
  -DFEATURE_gui=OFF -DFEATURE_widgets=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
  -DFEATURE_glib=ON -DFEATURE_icu=ON -DFEATURE_pcre2=ON -DFEATURE_system_pcre2=ON -DFEATURE_doubleconversion=ON \
  -DFEATURE_zlib=ON -DFEATURE_ssl=ON -DFEATURE_libproxy=OFF -DFEATURE_system_proxies=ON \
  -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF \
  -DFEATURE_sql_psql=OFF -DFEATURE_system_libb2=OFF -DFEATURE_mimetype_database=OFF -DFEATURE_rpath=OFF \
  -DFEATURE_relocatable=OFF >/dev/null
ninja -C "$build_dir" Core Network Sql QSQLiteDriverPlugin
