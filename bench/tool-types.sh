#!/bin/sh
# Times typing a file by its content and finding its default, side by side with GIO's
# typing alone, on the fixture's real entries and the system's shared MIME-info database:
#   getHandler --UTI FILE   against gio info -a standard::content-type FILE
# for files whose names say nothing (a PDF, a PNG, a shell script and plain text, none
# with an extension), so that both read the file's first bytes and the magic rules.
# Reports min, median and max wall time and the median ratio (target <= 0.5).
# Usage: bench/tool-types.sh [BUILD_DIR]   (needs hyperfine and gio); BENCH_RUNS sets the
# runs per command (20).
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
runs=${BENCH_RUNS:-20}
[ -x "$build/bin/vrax" ] || {
  echo "tool-types.sh: $build/bin/vrax is missing" >&2
  exit 1
}
vrax=$(cd "$build/bin" && pwd)/vrax

work=$(mktemp -d "${TMPDIR:-/tmp}/vrax-types-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
. "$here/tree.sh"
tree_base "$work/tree" >/dev/null
update-desktop-database -q "$work/tree/system/applications"
in_tree "$work/tree"

files=$work/files
mkdir -p "$files"
printf '%%PDF-1.4\n%%\342\343\317\323\n1 0 obj\n<<>>\nendobj\n' >"$files/report"
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\000\001\000\000\000\001\010\002\000\000\000' \
  >"$files/picture"
printf '#!/bin/sh\necho hello\n' >"$files/script"
printf 'Plain words, no extension.\n' >"$files/notes"

echo "== typing a file by its content and finding its default, against GIO's typing alone"
for file in report picture script notes; do
  path=$files/$file
  echo "  $file: vrax $("$vrax" getHandler --UTI "$path" 2>&1 | head -n 1)," \
    "gio $(gio info -a standard::content-type "$path" | sed -n 's/.*content-type: //p')"
  hyperfine -N -w 3 -r "$runs" --export-json "$work/$file.json" \
    "$vrax getHandler --UTI $path" "/usr/bin/gio info -a standard::content-type $path" \
    >/dev/null 2>&1
  pair_summary "$work/$file.json"
done
