#!/usr/bin/env bash
# Builds the Windows Installer package HarbovaleScheduler-<version>-x64.msi from
# packaging/windows/HarbovaleScheduler.wxs with wixl (msitools), out of a Windows build tree
# that holds the release programs and HarbovaleSetupAction.dll (target release_programs of
# the preset "windows"; this script builds nothing).
#   scripts/package-msi.sh [--build <build/windows>] [--out <build/release>] [--version <x.y.z>]
#                          [--stage <folder> --setup-action <file>]
# --version gives the package another product version than the project's (the tests build
# an older package to upgrade from); the files keep the versions they hold. --stage and
# --setup-action give the zip's files and the custom action ready to pack (stripped, signed:
# scripts/package.sh), in place of the build tree's.
# The same files give the same bytes (scripts/check-reproducible.sh): dates are
# SOURCE_DATE_EPOCH's, and the product and package codes are derived from what the package
# holds, so that they still change whenever it does.
# After wixl, msibuild adds what wixl 0.101 cannot write: the custom actions of the Binary
# table (a rollback action among them), the File table's versions (without hashes) and the
# upgrade of a package of the same version inside the installation's transaction.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows" out="$root/build/release" version="" stage="" setup_action=""
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --stage) stage=$2; shift 2 ;;
    --setup-action) setup_action=$2; shift 2 ;;
    *) echo "usage: $0 [--build <folder>] [--out <folder>] [--version <x.y.z>] [--stage <folder> --setup-action <file>]" >&2; exit 2 ;;
  esac
done
[ -n "$version" ] ||
  version=$(sed -n 's/^project(HarbovaleScheduler VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
build="$(cd "$build" && pwd)"
mkdir -p "$out"
msi="$(cd "$out" && pwd)/HarbovaleScheduler-$version-x64.msi"
work="$(mktemp -d /tmp/hv-msi.XXXXXX)"
trap 'rm -rf "$work"' EXIT

source "$root/scripts/source-date-epoch.sh"
# The files of the zip, stripped as there: the release programs, README.md, INSTALL.txt.
if [ -n "$stage" ]; then
  cp -R "$stage" "$work/stage"
  cp "$setup_action" "$work/HarbovaleSetupAction.dll"
else
  cmake --install "$build" --component release --prefix "$work/stage" --strip >"$work/install.log"
  x86_64-w64-mingw32-strip -o "$work/HarbovaleSetupAction.dll" "$build/HarbovaleSetupAction.dll"
fi

cp "$root/packaging/windows/harbovale.ico" "$work/"
# wixl and msibuild stamp the package (its summary, its storage, the cabinet's files) with the
# clock and the files' dates, in local time: both are SOURCE_DATE_EPOCH's, in UTC. (A file's
# own date is the moment of its checkout or build, which git does not keep.)
find "$work" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
at_source_date() {
  TZ=UTC LD_PRELOAD="$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n 1)" NO_FAKE_STAT=1 \
    FAKETIME="$(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T')" "$@"  # a clock that stands still
}
# The product code and the package code, derived from what the package holds: its files, its
# version and how it is made (the .wxs, this script), hashed, as name-based UUIDs under the
# upgrade code. Other content or another version gets other codes, as Windows Installer
# requires; the same gets the same, and so the same bytes.
wxs="$root/packaging/windows/HarbovaleScheduler.wxs"
digest=$( (
  echo "$version"
  cd "$work" && find stage HarbovaleSetupAction.dll harbovale.ico -type f -print0 | LC_ALL=C sort -z |
    xargs -0 sha256sum
  sha256sum "$wxs" "$root/scripts/package-msi.sh" | cut -d' ' -f1
) | sha256sum | cut -d' ' -f1)
code() {
  python3 -c 'import sys, uuid; print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
    "$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$wxs")" "$1 $digest"
}
# wixl finds sources by paths relative to the current folder (absolute ones fail).
(cd "$work" && at_source_date wixl -a x64 -D "Version=$version" -D Stage=stage -D SetupAction=HarbovaleSetupAction.dll \
  -D Icon=harbovale.ico -D ProductCode="$(code product)" -o "$msi" "$wxs" >wixl.log 2>&1) ||
  { cat "$work/wixl.log" >&2; rm -f "$msi"; exit 1; }
if grep -qiE 'warning|critical|unimplemented' "$work/wixl.log"; then
  cat "$work/wixl.log" >&2
  echo "wixl complained: see above" >&2
  rm -f "$msi"
  exit 1
fi

sql() { at_source_date msibuild "$msi" -q "$1" || { echo "msibuild failed: $1" >&2; rm -f "$msi"; exit 1; }; }

# The custom actions (src/setup/SetupAction.h), entry points of the library in the Binary
# table: type 1, +64: what they return is logged but ends nothing. CloseScheduler and
# StartSchedulerAgain are immediate, so they run as the person who installs, on that person's
# desktop, and may set properties. Closing comes before InstallValidate: before the installer
# looks for files in use, before the older product's removal and before any file is removed
# or installed; what it ended goes into ClosedScheduler, for StartSchedulerAgain after
# InstallFinalize (on everything but a removal), and into StartSchedulerOnRollback, the
# CustomActionData of the rollback action (+256 +1024, as the person who installs) that starts
# it again when the installation fails or is cancelled. That action comes first in the script:
# rolled back last, once the files it starts are back.
sql "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('CloseScheduler', 65, 'SetupAction', 'CloseScheduler')"
sql "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('StartSchedulerOnRollback', 1345, 'SetupAction', 'StartSchedulerOnRollback')"
sql "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('StartSchedulerAgain', 65, 'SetupAction', 'StartSchedulerAgain')"
# The installer deletes a registry key that the removal of its last value leaves empty; the
# Run key is the system's, and a scheduler opens it, never makes it: on a removal, once the
# Run value is gone, the same library makes the key again if it went with it. That needs the
# system's rights: deferred (+1024), as the system account (+2048).
sql "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('KeepRunKey', 3137, 'SetupAction', 'KeepRunKey')"
sql "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('CloseScheduler', 1399)"
sql "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('StartSchedulerOnRollback', 1501)"
sql "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('KeepRunKey', 'REMOVE~=\"ALL\"', 2601)"
sql "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('StartSchedulerAgain', 'NOT (REMOVE~=\"ALL\")', 6601)"
# The older product's removal inside the installation's transaction (right after
# InstallInitialize and the rollback action): an upgrade that fails or is cancelled puts the
# older product back, and its scheduler then starts again.
sql "UPDATE InstallExecuteSequence SET Sequence=1502 WHERE Action='RemoveExistingProducts'"

# file_version <file>: the file version of its version resource (VS_FIXEDFILEINFO), a.b.c.d.
file_version() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no version resource in " + sys.argv[1])
ms, ls = struct.unpack_from("<II", data, at + 8)
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
PY
}
# Versioned files carry their version (and the language of their resource, en-US) in the
# File table, so that a repair or an upgrade compares versions, not sizes and dates.
# A versioned file has no hash (ICE60): the installer compares versions, never hashes, there.
for row in SchedulerExe:HarbovaleScheduler.exe ListerExe:HarbovaleJobs.exe; do
  file_key=${row%%:*} name=${row#*:}
  sql "UPDATE File SET Version='$(file_version "$work/stage/$name")', Language='1033' WHERE File='$file_key'"
  sql "DELETE FROM MsiFileHash WHERE File_='$file_key'"
done

# A package of the same version replaces the installed one as a newer one does (a rebuilt
# package has another product code): the upgrade's range includes its upper end (+512).
# (Attributes is part of the table's key: the row is written again.)
upgrade_code=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F '\t' '$1 == "UpgradeCode" {print $2}')
sql "DELETE FROM Upgrade WHERE ActionProperty='WIX_UPGRADE_DETECTED'"
sql "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')"

# wixl draws a random package code: this one is the content's too.
at_source_date msibuild "$msi" -s "$(msiinfo suminfo "$msi" | tr -d '\r' | sed -n 's/^Subject: //p')" \
  Harbovale "x64;1033" "$(code package)" || { echo "msibuild -s failed" >&2; rm -f "$msi"; exit 1; }

echo "$msi"
