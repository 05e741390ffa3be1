#!/usr/bin/env bash
# Checks the Windows Installer package that scripts/package.sh made, read back with msitools
# (msiinfo, msiextract): its summary, the tables that make it what it is (per machine into
# Program Files\Harbovale, the Run value as the scheduler writes it, the Start menu shortcut,
# the Add/Remove Programs entry, the upgrade, the custom action and where it runs), the File
# table's versions against the programs' own, and its files against the zip's. Installing
# it is the end-to-end case wine-msi.sh.
#   tests/package/check-msi.sh [folder of the packages, build/release]
# PACKAGE_KEEP=1 keeps the scratch folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
RELEASE="$(cd "${1:-$root/build/release}" && pwd)"
version=$(sed -n 's/^project(HarbovaleScheduler VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
MSI="$RELEASE/HarbovaleScheduler-$version-x64.msi"
ZIP="$RELEASE/HarbovaleScheduler-$version-win64.zip"
WXS="$root/packaging/windows/HarbovaleScheduler.wxs"
WORK="$(mktemp -d /tmp/hv-package-msi.XXXXXX)"
source "$root/tests/e2e/lib/common.sh"
cleanup_case() { :; }  # the cases start nothing

# table <name>: its rows without the three header lines, CRs dropped, sorted.
table() { msiinfo export "$MSI" "$1" | tail -n +4 | tr -d '\r' | sort; }
# row <table> <key>: the row whose first column is <key>.
row() { table "$1" | awk -F '\t' -v key="$2" '$1 == key'; }
column() { cut -f"$1"; }
suminfo() { msiinfo suminfo "$MSI" | tr -d '\r' | sed -n "s/^$1: //p"; }
property() { row Property "$1" | column 2; }
sequence_of() { row InstallExecuteSequence "$1" | column 3; }
# file_version <file>: the file version of its version resource, a.b.c.d.
file_version() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
ms, ls = struct.unpack_from("<II", data, at + 8) if at >= 0 else (0, 0)
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
PY
}
# same_program <a.exe> <b.exe>: the same program, stripped at different moments: equal but for
# the two header fields that strip writes anew (the time stamp and the checksum).
same_program() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
def body(path):
    data = bytearray(open(path, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    data[pe + 8:pe + 12] = bytes(4)    # COFF header: TimeDateStamp
    data[pe + 88:pe + 92] = bytes(4)   # optional header: CheckSum
    return bytes(data)
sys.exit(0 if body(sys.argv[1]) == body(sys.argv[2]) else 1)
PY
}
before() { (($(sequence_of "$1") < $(sequence_of "$2"))); }

case_msi_summary_and_product() {
  check "its name" test -f "$MSI" || return 1
  check "a 64-bit package in English" equals "$(suminfo Template)" "x64;1033"
  check "its subject names product and version" equals "$(suminfo Subject)" "Harbovale Scheduler $version"
  check "its author is the maker" equals "$(suminfo Author)" "Harbovale"
  check "compressed, its files inside it (word count 2)" equals "$(suminfo Source)" "2 (2)"
  check "product name" equals "$(property ProductName)" "Harbovale Scheduler"
  check "product version" equals "$(property ProductVersion)" "$version"
  check "manufacturer" equals "$(property Manufacturer)" "Harbovale"
  check "the upgrade code is the one of the .wxs, which never changes" equals \
    "$(property UpgradeCode)" "{$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$WXS")}"
  check "per machine" equals "$(property ALLUSERS)" 1
  check "its Add/Remove Programs entry: help and readme links to the installed README" equals \
    "$(row CustomAction HelpLink | column 3,4) $(row CustomAction ReadmeLink | column 3,4)" \
    "ARPHELPLINK	[INSTALLFOLDER]README.md ARPREADME	[INSTALLFOLDER]README.md"
  check "its icon and no Change button" equals "$(property ARPPRODUCTICON) $(property ARPNOMODIFY)" \
    "harbovale.ico 1"
}

case_msi_installs_into_program_files_harbovale() {
  check "Harbovale under the 64-bit Program Files" equals "$(row Directory INSTALLFOLDER)" \
    "INSTALLFOLDER	ProgramFiles64Folder	Harbovale"
  check "an empty Backup Jobs folder in it" equals \
    "$(row Directory JOBSFOLDER) / $(table CreateFolder)" \
    "JOBSFOLDER	INSTALLFOLDER	Backup Jobs / JOBSFOLDER	JobsFolder"
  check "exactly the programs and the texts" equals "$(table File | column 3 | sort | tr '\n' ' ')" \
    "HarbovaleJobs.exe HarbovaleScheduler.exe INSTALL.txt README.md "
  check "every component is 64-bit" equals "$(table Component | column 4 | sort -u)" 256
  local name key
  msiextract -C "$WORK/files" "$MSI" >/dev/null
  for key in SchedulerExe ListerExe; do
    name=$(row File "$key" | column 3)
    check "$name carries its version resource's version in the File table" equals \
      "$(row File "$key" | column 5,6)" "$(file_version "$WORK/files/Harbovale/$name")	1033"
  done
  check "unversioned files have no version" equals \
    "$(row File ReadmeFile | column 5)$(row File InstallFile | column 5)" ""
}

case_msi_files_are_the_zips() {
  msiextract -C "$WORK/msi" "$MSI" >/dev/null
  mkdir -p "$WORK/zip" && (cd "$WORK/zip" && cmake -E tar xf "$ZIP")
  check "the zip's files, no more, no less" equals "$(ls "$WORK/msi/Harbovale")" "$(ls "$WORK/zip")"
  local name
  for name in README.md INSTALL.txt; do
    check "$name is the zip's" cmp "$WORK/msi/Harbovale/$name" "$WORK/zip/$name"
  done
  for name in $(cd "$WORK/zip" && ls ./*.exe); do
    check "${name#./} is the zip's" same_program "$WORK/msi/Harbovale/$name" "$WORK/zip/$name"
  done
}

case_msi_registers_the_scheduler_as_it_does_itself() {
  check "the Run value, per machine, with the scheduler" equals "$(table Registry | column 2-6)" \
    "2	SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run	Harbovale Scheduler	[RUNVALUE]	Scheduler"
  check "its data is the path, quoted when it holds a space" equals \
    "$(row CustomAction RunValueQuoted | column 4) / $(row InstallExecuteSequence RunValueQuoted | column 2) / $(row CustomAction RunValuePlain | column 4) / $(row InstallExecuteSequence RunValuePlain | column 2)" \
    '"[SCHEDULERPATH]" / SCHEDULERPATH >< " " / [SCHEDULERPATH] / NOT (SCHEDULERPATH >< " ")'
  check "the path is the installed scheduler's" equals "$(row CustomAction SchedulerPath | column 3,4)" \
    "SCHEDULERPATH	[#SchedulerExe]"
}

case_msi_start_menu_shortcut() {
  check "Harbovale Jobs in the Start menu opens the companion" equals \
    "$(table Shortcut | column 2,3,5,12)" "ProgramMenuFolder	Harbovale Jobs	[#ListerExe]	INSTALLFOLDER"
}

case_msi_upgrades_and_closes_the_scheduler() {
  local code
  code=$(property UpgradeCode)
  check "an older or equal version is replaced, a newer one refuses the downgrade" equals \
    "$(table Upgrade | tr '\n' '/')" \
    "$code		$version		513		WIX_UPGRADE_DETECTED/$code	$version			2		WIX_DOWNGRADE_DETECTED/"
  check "a downgrade stops at the launch conditions" equals "$(table LaunchCondition | column 1)" \
    "NOT WIX_DOWNGRADE_DETECTED"
  check "the close runs the program of the Binary table, immediate, as the person installing" \
    equals "$(row CustomAction CloseScheduler | column 2-4)" \
    "66	SetupAction	close \"[INSTALLFOLDER]HarbovaleScheduler.exe\" ui=[UILevel] remove=[REMOVE]"
  check "and so does the start again, on all but a removal" equals \
    "$(row CustomAction StartSchedulerAgain | column 2-4) / $(row InstallExecuteSequence StartSchedulerAgain | column 2)" \
    "66	SetupAction	start-again \"[INSTALLFOLDER]HarbovaleScheduler.exe\" / NOT (REMOVE~=\"ALL\")"
  check "the close comes before the installer looks for files in use" before CloseScheduler InstallValidate
  check "... before the older product's removal" before CloseScheduler RemoveExistingProducts
  check "... which comes before any file is changed" before RemoveExistingProducts InstallInitialize
  check "the start again comes when all is done" before InstallFinalize StartSchedulerAgain
  check "a removal keeps the system's Run key, as the system account" equals \
    "$(row CustomAction KeepRunKey | column 2-4) / $(row InstallExecuteSequence KeepRunKey | column 2)" \
    "3138	SetupAction	keep-run-key / REMOVE~=\"ALL\""
  check "... once the Run value is removed" before RemoveRegistryValues KeepRunKey
  check "... before the removal ends" before KeepRunKey InstallFinalize
  msiinfo extract "$MSI" Binary.SetupAction >"$WORK/SetupAction.exe"
  x86_64-w64-mingw32-strip -o "$WORK/built.exe" "$root/build/windows/HarbovaleSetupAction.exe"
  check "the Binary table holds HarbovaleSetupAction.exe of the build" \
    same_program "$WORK/SetupAction.exe" "$WORK/built.exe"
}

started=$SECONDS
mapfile -t cases < <(list_cases)
run_cases "$WORK/cases" "${cases[@]}"
status=0
summary "package, msi" || status=1
echo "Windows Installer package checked in $((SECONDS - started)) s" >&2
if ((status == 0)) && [ -z "${PACKAGE_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK" >&2; fi
exit $status
