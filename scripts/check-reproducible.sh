#!/usr/bin/env bash
# Builds the release twice and compares the artefacts byte for byte: the zip, the tar.gz, the
# .msi, both .deb (and so every program in them) and SHA256SUMS. The first build is
# scripts/package.sh here, into build/release; the second is the same source in another
# folder (of another name, under /tmp), later, under another umask, time zone and locale, into
# build/rebuilt. On a difference, diffoscope says where (its whole report in build/rebuilt/).
#   scripts/check-reproducible.sh                    both builds, everything compared
#   scripts/check-reproducible.sh rebuild <folder>   the second build only, into <folder>
#                                                    (HARBOVALE_DEB_ARCHS as for package.sh)
#   scripts/check-reproducible.sh compare <first> <second>
#                                                    each artefact of <second> against <first>'s
# Neither build sets SOURCE_DATE_EPOCH: both take the last commit's. Uncommitted changes go
# into the second build too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# rebuild <folder>
rebuild() {
  local into
  into="$(mkdir -p "$1" && cd "$1" && pwd)"
  scratch="$(mktemp -d /tmp/hv-rebuild.XXXXXX)"
  trap 'rm -rf "$scratch"' EXIT
  local copy="$scratch/elsewhere"
  if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    # The history (for the commit's time), then the working tree's files over it.
    git clone -q --shared --no-checkout "$root" "$copy"
    (cd "$root" && git ls-files -z -c -o --exclude-standard |
      tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xmf - -C "$copy"
  else
    mkdir -p "$copy" && (cd "$root" && tar --exclude=./build -cf - .) | tar -xmf - -C "$copy"
  fi
  # (-m: the files dated now, as a checkout dates them, not as in the first folder.)
  (
    umask 0027
    export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8
    unset SOURCE_DATE_EPOCH
    HARBOVALE_RELEASE_DIR="$into" bash "$copy/scripts/package.sh"
  )
}

# compare <first> <second>
compare() {
  local first second name failed=0
  first="$(cd "$1" && pwd)" second="$(cd "$2" && pwd)"
  for name in $(cd "$second" && ls ./*.zip ./*.tar.gz ./*.msi ./*.deb | sed 's|^\./||'); do
    if cmp -s "$first/$name" "$second/$name"; then
      echo "the same: $name"
      continue
    fi
    failed=1
    echo "DIFFERENT: $name (diffoscope's report: $second/$name.diffoscope.txt; its start below)"
    timeout 600 diffoscope --text "$second/$name.diffoscope.txt" "$first/$name" "$second/$name" >/dev/null 2>&1 || true
    head -n 80 "$second/$name.diffoscope.txt" 2>/dev/null || echo "(diffoscope wrote no report)"
  done
  return "$failed"
}

case "${1:-}" in
  rebuild) rebuild "$2" ;;
  compare) compare "$2" "$3" ;;
  "")
    bash "$root/scripts/package.sh"
    rebuild "$root/build/rebuilt"
    compare "$root/build/release" "$root/build/rebuilt"
    cmp "$root/build/release/SHA256SUMS" "$root/build/rebuilt/SHA256SUMS"
    echo "Both builds are the same, byte for byte"
    ;;
  *) echo "usage: $0 [rebuild <folder> | compare <first> <second>]" >&2; exit 2 ;;
esac
