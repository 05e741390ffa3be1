#!/usr/bin/env bash
# Builds the Debian packages into the folder given (build/release by default):
#   harbovale-scheduler_<version>_amd64.deb   the programs of the build tree "native"
#   harbovale-scheduler_<version>_arm64.deb   the programs of the build tree "arm64"
# building the programs there when missing. Each installs the programs and an empty
# "Backup Jobs" in /opt/harbovale/, harbovale-jobs on the PATH (/usr/bin) with its manual
# page, the copyright file, the changelog, README.md and the installing text as INSTALL.txt
# (packaging/INSTALL-linux.txt, which the manual page's SEE ALSO names), and the autostart
# entry that starts the scheduler in every user's desktop session (/etc/xdg/autostart, a
# conffile). Depends comes from dpkg-shlibdeps.
#   scripts/package-deb.sh [folder]
# HARBOVALE_DEB_VERSION=<version> packs that version in place of the project's (a later one,
# for trying an upgrade), with a changelog entry of its own; HARBOVALE_DEB_ARCHS=amd64 packs
# only the native one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build/release}" && cd "${1:-$root/build/release}" && pwd)"
debian="$root/packaging/debian"
project_version=$(sed -n 's/^project(HarbovaleScheduler VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
version=${HARBOVALE_DEB_VERSION:-$project_version}
archs=${HARBOVALE_DEB_ARCHS:-amd64 arm64}
prefix=opt/harbovale
# The system-wide autostart entry: the very entry that the scheduler writes for itself in a
# user's ~/.config/autostart (the same name, so that the user's one is read in its place).
autostart_entry=etc/xdg/autostart/harbovale-scheduler.desktop
work=$(mktemp -d /tmp/hv-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
umask 022
# dpkg-deb dates every member SOURCE_DATE_EPOCH at the latest: the same source, the same bytes.
source "$root/scripts/source-date-epoch.sh"

# The changelog names the project's version at its top: a release that forgets it fails here.
changelog_version=$(dpkg-parsechangelog -l "$debian/changelog" -S Version)
[ "$changelog_version" == "$project_version" ] || {
  echo "packaging/debian/changelog starts with $changelog_version, the project is $project_version" >&2
  exit 1
}

# build_programs <preset>: configures (once) and builds the release programs of that tree.
build_programs() {
  [ -f "$root/build/$1/CMakeCache.txt" ] || (cd "$root" && cmake --preset "$1" >/dev/null)
  cmake --build "$root/build/$1" --target release_programs -j "$(nproc)"
}

# depends <arch> <program>...: the Depends field worked out by dpkg-shlibdeps. For arm64 the
# libraries are the cross toolchain's (/usr/aarch64-linux-gnu), whose packages carry a
# "-arm64-cross" suffix: on an arm64 machine the same libraries are the plain packages. Its
# C library comes with no symbols file, only the conservative "libc6:arm64 (>= <its own
# version>)": there the floor is the highest GLIBC_ version that the programs import, the
# figure that the native C library's symbols file gives for the amd64 package.
depends() {
  local arch=$1
  shift
  local -a libdirs=()
  [ "$arch" == amd64 ] || libdirs=(-l/usr/aarch64-linux-gnu/lib)
  mkdir -p "$work/shlibs/debian"
  printf 'Source: harbovale-scheduler\n\nPackage: harbovale-scheduler\nArchitecture: any\n' \
    >"$work/shlibs/debian/control"
  local deps floor
  deps=$(cd "$work/shlibs" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O "${libdirs[@]}" "$@" 2>"$work/shlibdeps.err" |
    sed -n 's/^shlibs:Depends=//p' | sed "s/-$arch-cross//g")
  if [ "$arch" != amd64 ]; then
    floor=$(for program in "$@"; do aarch64-linux-gnu-objdump -T "$program"; done |
      grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
    deps=$(sed "s/libc6:$arch ([^)]*)/libc6 (>= $floor)/" <<<"$deps")
  fi
  echo "$deps"
}

# The manual page of harbovale-jobs, from its --help and --version (the native program's;
# the text is the same on every processor).
manual_page() {
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$debian/changelog" -S Timestamp) \
    help2man --no-info --section=1 --name="show what the Harbovale scheduler sees" \
    --include="$debian/harbovale-jobs.h2m" "$root/build/native/harbovale-jobs" | gzip -9n
}

# changelog: the project's changelog, under an entry of its own for another version.
changelog() {
  if [ "$version" != "$project_version" ]; then
    printf 'harbovale-scheduler (%s) stable; urgency=medium\n\n  * Rebuilt from %s.\n\n -- %s  %s\n\n' \
      "$version" "$project_version" "Harbovale <support@harbovale.example>" "$(date -R -u -d "@$SOURCE_DATE_EPOCH")"
  fi
  cat "$debian/changelog"
}

# pack <arch> <preset> <strip command>
pack() {
  local arch=$1 preset=$2 strip=$3 tree="$work/$1" program
  local build="$root/build/$preset"
  build_programs "$preset"
  rm -rf "$tree"
  mkdir -p "$tree/DEBIAN" "$tree/$prefix/Backup Jobs" "$tree/usr/bin" "$tree/usr/share/man/man1" \
    "$tree/usr/share/doc/harbovale-scheduler" "$tree/usr/share/lintian/overrides"
  local -a programs=()
  while read -r program; do
    install -m 0755 "$build/$program" "$tree/$prefix/$program"
    "$strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$tree/$prefix/$program"
    programs+=("$tree/$prefix/$program")
  done <"$build/release-programs.txt"
  ln -s "/$prefix/harbovale-jobs" "$tree/usr/bin/harbovale-jobs"
  cp "$work/harbovale-jobs.1.gz" "$tree/usr/share/man/man1/"
  install -m 0644 "$debian/copyright" "$tree/usr/share/doc/harbovale-scheduler/copyright"
  install -m 0644 "$root/packaging/INSTALL-linux.txt" "$tree/usr/share/doc/harbovale-scheduler/INSTALL.txt"
  install -m 0644 "$root/README.md" "$tree/usr/share/doc/harbovale-scheduler/README.md"
  changelog | gzip -9n >"$tree/usr/share/doc/harbovale-scheduler/changelog.gz"
  install -m 0644 "$debian/lintian-overrides" "$tree/usr/share/lintian/overrides/harbovale-scheduler"
  # lintian looks at desktop entries under usr/share/applications only.
  install -D -m 0644 "$debian/harbovale-scheduler.desktop" "$tree/$autostart_entry"
  desktop-file-validate "$tree/$autostart_entry"
  echo "/$autostart_entry" >"$tree/DEBIAN/conffiles"

  local deps size
  deps=$(depends "$arch" "${programs[@]}")
  [ -n "$deps" ] || { cat "$work/shlibdeps.err" >&2; echo "dpkg-shlibdeps found no Depends for $arch" >&2; return 1; }
  size=$(du -k -s --apparent-size --exclude=DEBIAN "$tree" | cut -f1)
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$deps/" \
    -e "s/@INSTALLED_SIZE@/$size/" "$debian/control.in" >"$tree/DEBIAN/control"
  # dpkg keeps the sums of conffiles itself (as debhelper does, they are not listed).
  (cd "$tree" && find . \( -path ./DEBIAN -o -path ./etc \) -prune -o -type f -printf '%P\0' |
    LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
  dpkg-deb --build --root-owner-group -Zxz "$tree" "$out/harbovale-scheduler_${version}_$arch.deb" >/dev/null
  echo "$out/harbovale-scheduler_${version}_$arch.deb: Depends: $deps"
}

build_programs native
manual_page >"$work/harbovale-jobs.1.gz"
for arch in $archs; do
  case $arch in
    amd64) pack amd64 native strip ;;
    arm64) pack arm64 arm64 aarch64-linux-gnu-strip ;;
    *) echo "no build tree for $arch" >&2; exit 2 ;;
  esac
done
