#!/bin/sh
# Installs what building and testing vrax for another Debian architecture needs, on an
# x86-64 Debian machine: the cross compiler, the architecture's libraries, and for an
# architecture this processor cannot run, qemu-user registered with binfmt_misc (the
# tests start the built programs by path, so the kernel must hand them to the emulator).
# cmake/toolchains/ARCH.cmake then builds with it.
# Usage: sh scripts/cross.sh ARCH      ARCH: i386, armhf, arm64 or s390x
#
# i386 runs natively: its libraries are multiarch packages (dpkg --add-architecture).
# The others run under qemu-user, with their libraries unpacked from the archive's
# packages into the sysroot /opt/vrax-cross/ARCH, which qemu-user searches first through
# the link /etc/qemu-binfmt/QEMU. Multiarch packages would have to match the version of
# the machine's own C library exactly, and the archive does not always offer that version
# for every architecture.
# Nothing is installed (and no network is used) when everything is present already. Run
# as root.
set -eu
arch=${1:-}
case $arch in
  i386) gnu=i686-linux-gnu qemu="" ;;
  armhf) gnu=arm-linux-gnueabihf qemu=arm ;;
  arm64) gnu=aarch64-linux-gnu qemu=aarch64 ;;
  s390x) gnu=s390x-linux-gnu qemu=s390x ;;
  *) echo "cross: unknown architecture '$arch' (i386, armhf, arm64 or s390x)" >&2
     exit 2 ;;
esac
# The libraries vrax, its tests and their compiler need for the architecture.
libraries="libc6-dev libstdc++-12-dev libutf8proc-dev libglib2.0-dev libgtest-dev libgmock-dev"
sysroot=/opt/vrax-cross/$arch

if [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "cross: the toolchain files expect an x86-64 (amd64) Debian machine" >&2
  exit 2
fi

installed() {
  dpkg-query -W -f='${Status}\n' "$@" 2>/dev/null | grep -c "install ok installed" |
    grep -qx "$#"
}

host="g++-$gnu"
[ -z "$qemu" ] || host="$host qemu-user-static binfmt-support"
foreign=""
[ -n "$qemu" ] || for p in $libraries; do foreign="$foreign $p:$arch"; done
sysroot_ready=true
[ -z "$qemu" ] || [ "$(cat "$sysroot/.packages" 2>/dev/null)" = "$libraries" ] ||
  sysroot_ready=false
registered=true
[ -z "$qemu" ] || grep -qx enabled "/proc/sys/fs/binfmt_misc/qemu-$qemu" 2>/dev/null ||
  registered=false
# shellcheck disable=SC2086
if installed $host $foreign && $sysroot_ready && $registered &&
    { [ -z "$qemu" ] || [ "$(readlink "/etc/qemu-binfmt/$qemu")" = "$sysroot" ]; }; then
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "cross: the $arch toolchain, libraries or emulator are missing; run this as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 $host $foreign
[ -n "$qemu" ] || exit 0

if ! $sysroot_ready; then
  echo "cross: unpacking the $arch libraries into $sysroot"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # apt-cache keeps no cache of its own on this machine: one for this run.
  cache="-o Dir::Cache::pkgcache=$work/pkgcache.bin -o Dir::Cache::srcpkgcache=$work/srcpkgcache.bin"
  # The libraries and, level by level, what they depend on, keeping the packages that are
  # libraries of the architecture ("Multi-Arch: same"); programs and data of any
  # architecture, which the build does not link, are left out.
  todo=""
  for p in $libraries; do todo="$todo $p:$arch"; done
  visited=" $todo "
  packages=""
  while [ -n "$todo" ]; do
    # shellcheck disable=SC2086
    level=$(apt-cache $cache show --no-all-versions $todo |
      awk -v arch="$arch" '/^Package:/ { p = $2 } /^Multi-Arch: same/ { print p ":" arch }')
    packages="$packages $level"
    todo=""
    # shellcheck disable=SC2086
    for p in $(apt-cache $cache depends --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances $level |
        awk -v suffix=":$arch" '/^ *[|]?(Pre)?Depends: [^<]/ &&
          substr($2, length($2) - length(suffix) + 1) == suffix { print $2 }' | sort -u); do
      case $visited in *" $p "*) ;; *) visited="$visited$p " todo="$todo $p" ;; esac
    done
  done
  mkdir "$work/debs"
  # shellcheck disable=SC2086
  (cd "$work/debs" && apt-get download -qq -o APT::Sandbox::User=root $packages)
  rm -rf "$sysroot"
  mkdir -p "$sysroot"
  for deb in "$work"/debs/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
  # Links to absolute paths would lead out of the sysroot: make them relative.
  find "$sysroot" -type l -lname '/*' | while read -r link; do
    ln -sfnr "$sysroot$(readlink "$link")" "$link"
  done
  # qemu-user looks for every path a program opens in the sysroot first: keep only what
  # the build and the loader need, so that the programs see the machine's own data files.
  find "$sysroot/usr/share" -mindepth 1 -maxdepth 1 ! -name pkgconfig -exec rm -rf {} +
  rm -rf "$sysroot/etc"
  echo "$libraries" >"$sysroot/.packages"
fi

mkdir -p /etc/qemu-binfmt
if [ -e "/etc/qemu-binfmt/$qemu" ] && [ ! -L "/etc/qemu-binfmt/$qemu" ]; then
  echo "cross: /etc/qemu-binfmt/$qemu is a folder of its own; move it away first" >&2
  exit 1
fi
ln -sfn "$sysroot" "/etc/qemu-binfmt/$qemu"
# binfmt_misc hands the architecture's programs to qemu-user (where no service mounted it
# at boot, mount it here).
[ -e /proc/sys/fs/binfmt_misc/register ] ||
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
[ -e "/proc/sys/fs/binfmt_misc/qemu-$qemu" ] || update-binfmts --import "qemu-$qemu" || true
grep -qx enabled "/proc/sys/fs/binfmt_misc/qemu-$qemu" || update-binfmts --enable "qemu-$qemu"
grep -qx enabled "/proc/sys/fs/binfmt_misc/qemu-$qemu"
