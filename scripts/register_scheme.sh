#!/usr/bin/env bash
# Registers Kirt for the user as the handler of its own links ("kirt:"): a desktop entry in the
# user's applications folder that starts the given program with the link, made the default
# handler of "x-scheme-handler/kirt". A link the browser opens then reaches the running Kirt,
# or starts one.
#
#   scripts/register_scheme.sh [PROGRAM]   PROGRAM: the Kirt program (build/run/windows_host/Kirt)
set -euo pipefail
cd "$(dirname "$0")/.."

program="$(realpath -e "${1:-build/run/windows_host/Kirt}")" || {
  echo "No Kirt program at ${1:-build/run/windows_host/Kirt}: build it first (scripts/run.sh)" >&2
  exit 1
}
[ -x "$program" ] || { echo "$program is not a program" >&2; exit 1; }
case "$program" in
  *$'\n'* | *$'\r'*) echo "The program's path holds a line break" >&2; exit 1 ;;
esac

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
applications="$data_home/applications"
entry="$applications/kirt.desktop"
mkdir -p "$applications" "$config_home"

# The path stands quoted in the entry's command; inside the quotes the entry format escapes
# these four characters with a backslash, and the entry file escapes every backslash once more.
quoted="$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')"
tmp="$(mktemp "$applications/.kirt.desktop.XXXXXX")"
cat >"$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Kirt
Comment=Plan tasks, goals and notes
Exec="$quoted" %u
Terminal=false
Categories=Office;ProjectManagement;
MimeType=x-scheme-handler/kirt;
StartupWMClass=Kirt
ENTRY
chmod 644 "$tmp"
mv -f "$tmp" "$entry"

if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default kirt.desktop x-scheme-handler/kirt
else
  # The default handler as the desktop's own tools write it: one line in the user's list.
  list="$config_home/mimeapps.list"
  touch "$list"
  python3 - "$list" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, encoding="utf-8").read().splitlines()
key = "x-scheme-handler/kirt="
lines = [line for line in lines if not line.startswith(key)]
if "[Default Applications]" not in lines:
    lines += ["", "[Default Applications]"] if lines else ["[Default Applications]"]
lines.insert(lines.index("[Default Applications]") + 1, key + "kirt.desktop")
open(path, "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$applications" >/dev/null 2>&1 || true
fi
echo "Registered $program for kirt: links ($entry)"
