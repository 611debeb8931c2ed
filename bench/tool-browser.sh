#!/bin/sh
# Times choosing the web browser, side by side with xdg-utils doing the same job, on the
# fixture's real entries in a throwaway tree:
#   vrax setHandler --web --app org.kde.falkon
#   xdg-settings set default-web-browser org.kde.falkon.desktop
# Both write the user's mimeapps.list; each run makes the same choice again. Reports min,
# median and max wall time and the median ratio (target <= 0.5).
# Usage: bench/tool-browser.sh [BUILD_DIR]   (needs hyperfine and xdg-utils); BENCH_RUNS sets the
# runs per command (20).
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
runs=${BENCH_RUNS:-20}
[ -x "$build/bin/vrax" ] || {
  echo "tool-browser.sh: $build/bin/vrax is missing" >&2
  exit 1
}
vrax=$(cd "$build/bin" && pwd)/vrax

work=$(mktemp -d "${TMPDIR:-/tmp}/vrax-browser-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
. "$here/tree.sh"
tree_base "$work/tree" >/dev/null
update-desktop-database -q "$work/tree/system/applications"
in_tree "$work/tree"

echo "== choosing the web browser, against xdg-settings"
"$vrax" setHandler --web --app org.kde.falkon
xdg-settings set default-web-browser org.kde.falkon.desktop
echo "  xdg-settings now reports $(xdg-settings get default-web-browser)"
hyperfine -N -w 3 -r "$runs" --export-json "$work/browser.json" \
  "$vrax setHandler --web --app org.kde.falkon" \
  "/usr/bin/xdg-settings set default-web-browser org.kde.falkon.desktop" >/dev/null 2>&1
pair_summary "$work/browser.json"
