#!/bin/sh
# The Debian package that `make deb` built: its fields, its files, the hardening and the
# shared C++ runtime of its programs, and the tool run from it, unpacked into a temporary
# root, by the package's own test (debian/tests/installed-tool).
# Usage: package.sh BUILD_DIR SOURCE_DIR PACKAGE VERSION BUNDLE_DIR BUNDLE_NAME BUNDLE_ID
# Skipped when the package is not built, unless VRAX_PACKAGE_REQUIRED is set (make test,
# which builds it first).
set -eu
. "$(dirname "$0")/tree.sh"
build=$1
source=$2
package=$3
version=$4
bundle_dir=$5
bundle=$6
bundle_id=$7
# The tool prints the upstream version: the package's, without an epoch or a revision.
upstream=${version#*:}
upstream=${upstream%-*}
if [ -n "${VRAX_PACKAGE_SKIP:-}" ]; then
  echo "SKIP: $VRAX_PACKAGE_SKIP"
  exit $SKIP
fi
arch=$(dpkg --print-architecture)
deb="$build/${package}_${version#*:}_$arch.deb"
if [ ! -f "$deb" ]; then
  [ -n "${VRAX_PACKAGE_REQUIRED:-}" ] && { echo "FAIL: $deb is not built"; exit 1; }
  echo "SKIP: $deb is not built; make deb builds it"
  exit $SKIP
fi
command -v readelf >/dev/null 2>&1 || { echo "SKIP: readelf is missing (apt-get install binutils)"; exit $SKIP; }
echo "checking $deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "package architecture"
maintainer=$(sed -n 's/^Maintainer: //p' "$source/debian/control")
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "maintainer: $(dpkg-deb -f "$deb" Maintainer)"
# Dependencies come from the libraries the programs link, the C++ runtime among them.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libglib2.0-0 libutf8proc libstdc++6 libgcc-s1; do
  case $depends in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/vrax "usr/$bundle_dir/$bundle/Quietling" "usr/$bundle_dir/$bundle/$bundle_id.desktop" \
  usr/share/man/man1/vrax.1.gz usr/share/bash-completion/completions/vrax \
  usr/share/zsh/vendor-completions/_vrax usr/share/fish/vendor_completions.d/vrax.fish \
  usr/share/doc/vrax/copyright usr/share/doc/vrax/changelog.gz; do
  [ -f "$root/$file" ] || fail "not in the package: /$file"
done
others=$(cd "$root" && find . -type f | sed 's|^\./||' |
  grep -vE "^usr/(bin/vrax|$bundle_dir/$bundle/|share/(man|bash-completion|zsh|fish|doc)/|share/lintian/overrides/$package$)" || true)
[ -z "$others" ] || fail "unexpected files in the package: $others"
# gzip -n: no name or time in the compressed files.
for file in usr/share/man/man1/vrax.1.gz usr/share/doc/vrax/changelog.gz; do
  [ "$(od -An -tu4 -j4 -N4 "$root/$file" | tr -d ' ')" = 0 ] || fail "/$file holds a time stamp"
done

# The programs: stripped, without the compiler's notes, linked to the shared C++ runtime,
# position-independent, with read-only relocations bound at start and the stack protector.
for program in usr/bin/vrax "usr/$bundle_dir/$bundle/Quietling"; do
  file="$root/$program"
  sections=$(readelf -S --wide "$file")
  printf '%s\n' "$sections" | grep -qE '\.symtab|\.debug_' && fail "/$program is not stripped"
  printf '%s\n' "$sections" | grep -qE ' \.comment ' && fail "/$program keeps its .comment section"
  dynamic=$(readelf -d "$file")
  printf '%s\n' "$dynamic" | grep -q 'NEEDED.*\[libstdc++\.so\.6\]' || fail "/$program does not link the shared libstdc++"
  printf '%s\n' "$dynamic" | grep -qE 'FLAGS\) +BIND_NOW' || fail "/$program: no BIND_NOW"
  printf '%s\n' "$dynamic" | grep -qE 'FLAGS_1\) +Flags: NOW PIE' || fail "/$program: not NOW and PIE"
  readelf -l --wide "$file" | grep -q GNU_RELRO || fail "/$program: no RELRO segment"
  readelf --dyn-syms --wide "$file" | grep -q ' __stack_chk_fail' || fail "/$program: no stack protector"
done
# _FORTIFY_SOURCE: the tool calls checked variants of the C library's functions.
readelf --dyn-syms --wide "$root/usr/bin/vrax" | grep -qE ' __[a-z]+_chk\b' ||
  fail "/usr/bin/vrax: no fortified functions"

# The unpacked tool works, and --app None registers the unpacked placeholder.
make_tree "$work/tree"
enter_tree "$work/tree"
[ "$("$root/usr/bin/vrax" version)" = "Version: $upstream" ] || fail "unpacked vrax version"
[ "$("$root/usr/bin/vrax" getHandler --URL vendor)" = "$XDG_DATA_HOME/applications/vendor/tool.desktop" ] ||
  fail "unpacked vrax getHandler"
"$root/usr/bin/vrax" setHandler --mail --app None >"$work/set.out" 2>&1 || true
grep -q SUCCESS "$work/set.out" || { cat "$work/set.out"; fail "--app None with the unpacked tool"; }
grep -qxF "Exec=$root/usr/$bundle_dir/$bundle/Quietling %u" \
  "$XDG_DATA_HOME/applications/$bundle_id.desktop" || fail "placeholder not registered from the package"
[ "$("$root/usr/bin/vrax" getHandler --mail)" = "$XDG_DATA_HOME/applications/$bundle_id.desktop" ] ||
  fail "the placeholder is not the mailto handler"

# The package's own test, on the unpacked tool.
if command -v gio >/dev/null 2>&1; then
  (cd "$source" && VRAX="$root/usr/bin/vrax" VRAX_BUNDLE="$root/usr/$bundle_dir/$bundle" \
    VRAX_VERSION="$upstream" sh debian/tests/installed-tool) || fail "debian/tests/installed-tool"
else
  fail "gio is missing (apt-get install libglib2.0-bin): debian/tests/installed-tool cannot run"
fi
exit $((${failures:-0} > 0))
