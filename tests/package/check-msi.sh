#!/usr/bin/env bash
# Checks the Windows Installer package that scripts/package.sh made, read back with msitools
# (msiinfo, msiextract): its summary, the tables that make it what it is (per machine into
# Program Files\Harbovale or the folder of the first installation, the Run value as the
# scheduler writes it, the Start menu shortcut, the Add/Remove Programs entry, the upgrade,
# the custom actions and where they run), the File table's versions against the programs'
# own, its files against the zip's, and the validation rules (ICE) that the tables can show.
# Installing it is the end-to-end case wine-msi.sh.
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
  # Windows opens a .txt with Notepad; it has no program for .md files.
  check "its Add/Remove Programs entry: help and readme links open the installed INSTALL.txt" equals \
    "$(row CustomAction HelpLink | column 3,4) $(row CustomAction ReadmeLink | column 3,4)" \
    "ARPHELPLINK	[INSTALLFOLDER]INSTALL.txt ARPREADME	[INSTALLFOLDER]INSTALL.txt"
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
  check "every component is 64-bit" equals \
    "$(table Component | awk -F '\t' 'int($4 / 256) % 2 == 0 {print $1}')" ""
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
  check "the Run value, per machine, with the scheduler" equals \
    "$(table Registry | awk -F '\t' '$4 == "Harbovale Scheduler"' | column 2-6)" \
    "2	SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run	Harbovale Scheduler	[RUNVALUE]	Scheduler"
  check "its data is the path, quoted when it holds a space" equals \
    "$(row CustomAction RunValueQuoted | column 4) / $(row InstallExecuteSequence RunValueQuoted | column 2) / $(row CustomAction RunValuePlain | column 4) / $(row InstallExecuteSequence RunValuePlain | column 2)" \
    '"[SCHEDULERPATH]" / SCHEDULERPATH >< " " / [SCHEDULERPATH] / NOT (SCHEDULERPATH >< " ")'
  check "the path is the installed scheduler's" equals "$(row CustomAction SchedulerPath | column 3,4)" \
    "SCHEDULERPATH	[#SchedulerExe]"
}

case_msi_start_menu_shortcut() {
  check "Harbovale Jobs in the Start menu opens the companion" equals \
    "$(table Shortcut | column 2,3,5,12)" \
    "ProgramMenuFolder	Harbovale Jobs	[INSTALLFOLDER]HarbovaleJobs.exe	INSTALLFOLDER"
  check "... from a component of its own, kept by a value of the installing user" equals \
    "$(table Shortcut | column 4) / $(row Component ListerShortcut | column 3,4) / $(table Registry | awk -F '\t' '$6 == "ListerShortcut" {print $2, $3, $4, $5}')" \
    "ListerShortcut / ProgramMenuFolder	260 / 1 SOFTWARE\Harbovale\Scheduler StartMenuShortcut #1"
}

case_msi_upgrades_and_closes_the_scheduler() {
  local code
  code=$(property UpgradeCode)
  check "an older or equal version is replaced, a newer one refuses the downgrade" equals \
    "$(table Upgrade | tr '\n' '/')" \
    "$code		$version		513		WIX_UPGRADE_DETECTED/$code	$version			2		WIX_DOWNGRADE_DETECTED/"
  check "a downgrade stops at the launch conditions" equals "$(table LaunchCondition | column 1)" \
    "NOT WIX_DOWNGRADE_DETECTED"
  check "the actions are entry points of the Binary table's library, none of them ends the installation" \
    equals "$(table CustomAction | awk -F '\t' '$3 == "SetupAction" {print $1, $2, $4}' | sort | tr '\n' '/')" \
    "CloseScheduler 65 CloseScheduler/KeepRunKey 3137 KeepRunKey/StartSchedulerAgain 65 StartSchedulerAgain/StartSchedulerOnRollback 1345 StartSchedulerOnRollback/"
  check "the close comes before the installer looks for files in use" before CloseScheduler InstallValidate
  check "... and before the older product's removal" before CloseScheduler RemoveExistingProducts
  check "the rollback action is in the script, first of all" equals \
    "$(table InstallExecuteSequence | awk -F '\t' '$3 > 1500 && $3 < 1600 {print $3, $1}' | sort -n | tr '\n' '/')" \
    "1501 StartSchedulerOnRollback/1502 RemoveExistingProducts/"
  check "... so the older product's removal is rolled back too, and before it" before InstallInitialize StartSchedulerOnRollback
  check "the start again comes when all is done, on all but a removal" equals \
    "$(row InstallExecuteSequence StartSchedulerAgain | column 2)" 'NOT (REMOVE~="ALL")'
  check "... after InstallFinalize" before InstallFinalize StartSchedulerAgain
  check "a removal keeps the system's Run key, as the system account" equals \
    "$(row InstallExecuteSequence KeepRunKey | column 2)" 'REMOVE~="ALL"'
  check "... once the Run value is removed" before RemoveRegistryValues KeepRunKey
  check "... before the removal ends" before KeepRunKey InstallFinalize
  msiinfo extract "$MSI" Binary.SetupAction >"$WORK/SetupAction.dll"
  x86_64-w64-mingw32-strip -o "$WORK/built.dll" "$root/build/windows/HarbovaleSetupAction.dll"
  check "the Binary table holds HarbovaleSetupAction.dll of the build" \
    same_program "$WORK/SetupAction.dll" "$WORK/built.dll"
  check "... which exports every entry point the actions name" equals \
    "$(x86_64-w64-mingw32-objdump -p "$WORK/SetupAction.dll" | awk '/Ordinal\/Name Pointer/ {on = 1; next} on && NF == 0 {on = 0} on {print $NF}' | sort | tr '\n' ' ')" \
    "CloseScheduler KeepRunKey StartSchedulerAgain StartSchedulerOnRollback "
}

case_msi_upgrades_keep_the_folder_of_the_first_installation() {
  check "INSTALLFOLDER is found again from the installed product" equals \
    "$(table AppSearch) / $(table RegLocator)" \
    "INSTALLFOLDER	InstalledFolder / InstalledFolder	2	SOFTWARE\\Harbovale\\Scheduler	InstallFolder	16"
  check "... a value, per machine, of the scheduler's component, holding the folder" equals \
    "$(table Registry | awk -F '\t' '$4 == "InstallFolder" {print $2, $3, $5, $6}')" \
    "2 SOFTWARE\\Harbovale\\Scheduler [INSTALLFOLDER] Scheduler"
  check "... searched before the folders are costed" before AppSearch CostFinalize
}

# ice <rule>: the rule read from the tables: "ok" or what breaks it.
ice() {
  python3 - "$TABLES" "$1" <<'PY'
import os, re, sys
folder, rule = sys.argv[1], sys.argv[2]
def rows(name):
    path = os.path.join(folder, name + ".idt")
    if not os.path.exists(path):
        return []
    lines = open(path, encoding="utf-8", errors="replace").read().replace("\r", "").split("\n")[3:]
    return [line.split("\t") for line in lines if line]
component = {r[0]: r for r in rows("Component")}        # Component ComponentId Directory_ Attributes Condition KeyPath
registry = {r[0]: r for r in rows("Registry")}          # Registry Root Key Name Value Component_
files = {r[0]: r for r in rows("File")}                 # File Component_ FileName FileSize Version Language ...
directory = {r[0]: r for r in rows("Directory")}        # Directory Directory_Parent DefaultDir
sequence = {r[0]: int(r[2]) for r in rows("InstallExecuteSequence")}
profile = {"ProgramMenuFolder", "StartMenuFolder", "StartupFolder", "DesktopFolder", "AppDataFolder",
           "LocalAppDataFolder", "PersonalFolder", "FavoritesFolder", "SendToFolder", "TemplateFolder",
           "NetHoodFolder", "PrintHoodFolder", "RecentFolder", "MyPicturesFolder"}
def in_profile(d):
    while d:
        if d in profile:
            return True
        d = directory.get(d, [d, ""])[1]
    return False
def hkcu_key_path(c):
    row = component[c]
    return int(row[3]) & 4 and row[5] in registry and registry[row[5]][1] == "1"
problems = []
if rule == "ICE03":  # data types: GUIDs, versions, identifiers
    for c, row in component.items():
        if not re.fullmatch(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}", row[1]):
            problems.append(f"component {c}: ComponentId {row[1]}")
    for f, row in files.items():
        if row[4] and not re.fullmatch(r"\d+(\.\d+){0,3}", row[4]):
            problems.append(f"file {f}: Version {row[4]}")
    for table in ("Component", "File", "Registry", "Directory", "CustomAction", "Shortcut", "Feature"):
        for r in rows(table):
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.]*", r[0]):
                problems.append(f"{table} key {r[0]}")
elif rule == "ICE09":  # a component in the system folder is permanent
    for c, row in component.items():
        if row[2] in ("SystemFolder", "System64Folder") and not int(row[3]) & 16:
            problems.append(c)
elif rule == "ICE18":  # a component whose key path is its folder creates that folder
    made = {(r[0], r[1]) for r in rows("CreateFolder")}
    for c, row in component.items():
        if not row[5] and (row[2], c) not in made:
            problems.append(c)
elif rule in ("ICE38", "ICE43"):  # per-user places: a key path under HKEY_CURRENT_USER
    owners = {r[3] for r in rows("Shortcut")} if rule == "ICE43" else \
             {c for c, row in component.items() if in_profile(row[2])}
    problems += [c for c in sorted(owners) if not hkcu_key_path(c)]
elif rule == "ICE57":  # no component mixes per-user and per-machine data
    for c, row in component.items():
        user = hkcu_key_path(c)
        machine_data = any(f[1] == c for f in files.values()) or \
            any(r[5] == c and r[1] == "2" for r in registry.values())
        user_data = any(r[5] == c and r[1] == "1" for r in registry.values())
        if (user and machine_data) or (not user and user_data):
            problems.append(c)
elif rule == "ICE60":  # a versioned file has no hash
    problems += [r[0] for r in rows("MsiFileHash") if files.get(r[0], [""] * 5)[4]]
elif rule == "ICE64":  # a folder the package makes in a user's profile is removed again
    removed = {r[3] for r in rows("RemoveFile")}
    problems += [d for d, row in directory.items()
                 if d not in profile and in_profile(row[1]) and d not in removed]
elif rule == "ICE69":  # a shortcut's target names no file or component of another component
    for r in rows("Shortcut"):
        for kind, key in re.findall(r"\[([#$!])([^\]]+)\]", r[4]):
            owner = files.get(key, [key, key])[1] if kind in "#!" else key
            if owner != r[3]:
                problems.append(f"{r[0]} -> {kind}{key}")
elif rule == "ICE77":  # actions of the script run between InstallInitialize and InstallFinalize
    for r in rows("CustomAction"):
        if int(r[1]) & 1024 and r[0] in sequence and \
                not sequence["InstallInitialize"] < sequence[r[0]] < sequence["InstallFinalize"]:
            problems.append(r[0])
elif rule == "ICE90":  # a shortcut's folder is not a public property
    problems += [r[0] for r in rows("Shortcut") if r[1] == r[1].upper()]
elif rule == "ICE91":  # files and shortcuts in a profile: ALLUSERS is fixed to per machine
    allusers = [r[1] for r in rows("Property") if r[0] == "ALLUSERS"]
    if any(in_profile(r[1]) for r in rows("Shortcut")) and allusers != ["1"]:
        problems.append("ALLUSERS " + ",".join(allusers))
elif rule == "ICE27":  # the standard actions in their order
    order = ["FindRelatedProducts", "AppSearch", "LaunchConditions", "CostInitialize", "FileCost",
             "CostFinalize", "InstallValidate", "InstallInitialize", "ProcessComponents",
             "RemoveRegistryValues", "RemoveShortcuts", "RemoveFiles", "InstallFiles",
             "CreateShortcuts", "WriteRegistryValues", "RegisterProduct", "PublishProduct",
             "InstallFinalize"]
    for a, b in zip(order, order[1:]):
        if not sequence[a] < sequence[b]:
            problems.append(f"{a} after {b}")
else:
    problems.append("no such rule here")
print("ok" if not problems else "breaks it: " + ", ".join(problems))
sys.exit(1 if problems else 0)
PY
}
# holds <rule>: the rule holds; what breaks it is printed.
holds() {
  local said
  said=$(ice "$1") && return 0
  log "      $said"
  return 1
}

# The rules of the validation suite that packaging pipelines run (on Windows: see
# INSTALL-windows, "Validating the package") that a package of this shape meets, read from
# the tables. Two warnings there are by design: ICE61 (the upgrade includes the same version,
# so a rebuilt package replaces the installed one) and ICE63 (the rollback action stands
# between InstallInitialize and RemoveExistingProducts, so that it runs last on a rollback).
case_msi_passes_the_validation_rules() {
  TABLES="$WORK/tables"
  mkdir -p "$TABLES"
  local name
  # From inside that folder: the export of a table with streams (Binary) writes them into a
  # folder of the table's name beside it.
  for name in $(msiinfo tables "$MSI"); do
    case $name in _*) continue ;; esac
    (cd "$TABLES" && msiinfo export "$MSI" "$name" >"$name.idt")
  done
  check "ICE03: GUIDs, versions and keys are of their types" holds ICE03
  check "ICE09: no component in the system folder that is not permanent" holds ICE09
  check "ICE18: a component without a key path creates its folder" holds ICE18
  check "ICE27: the standard actions in their order" holds ICE27
  check "ICE38: a component in a user's profile has a key path under HKEY_CURRENT_USER" holds ICE38
  check "ICE43: a non-advertised shortcut's component has a key path under HKEY_CURRENT_USER" holds ICE43
  check "ICE57: no component mixes per-user and per-machine data" holds ICE57
  check "ICE60: no file hash for a versioned file" holds ICE60
  check "ICE64: every folder made in a profile is removed again" holds ICE64
  check "ICE69: a shortcut's target refers to nothing of another component" holds ICE69
  check "ICE77: the actions of the script run between InstallInitialize and InstallFinalize" holds ICE77
  check "ICE90: no shortcut's folder is a public property" holds ICE90
  check "ICE91: shortcuts in a profile in a package fixed to per machine" holds ICE91
}

# The programs as installed, and the custom action's library: ASLR with high entropy, DEP,
# the programs' manifests, the stack protector, and the time stamp of the source, not of the
# build (see pe.txt).
case_msi_programs_are_hardened() {
  msiextract -C "$WORK/hardened" "$MSI" >/dev/null
  msiinfo extract "$MSI" Binary.SetupAction >"$WORK/hardened/HarbovaleSetupAction.dll"
  check "read from their PE headers (see pe.txt)" pe_hardened \
    "$WORK/hardened/Harbovale/"*.exe "$WORK/hardened/HarbovaleSetupAction.dll"
}
pe_hardened() {
  python3 "$here/pe_hardening.py" \
    --time-stamp "$(source "$root/scripts/source-date-epoch.sh" && echo "$SOURCE_DATE_EPOCH")" "$@" \
    >"$CASE/pe.txt" 2>&1
}

started=$SECONDS
mapfile -t cases < <(list_cases)
run_cases "$WORK/cases" "${cases[@]}"
status=0
summary "package, msi" || status=1
echo "Windows Installer package checked in $((SECONDS - started)) s" >&2
if ((status == 0)) && [ -z "${PACKAGE_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK" >&2; fi
exit $status
