#!/usr/bin/env bash
# Checks the release archives that scripts/package.sh made: SHA256SUMS covers them all, each
# holds exactly what it should, and the programs in it start. Natively the unpacked program
# runs a demo folder with one job due; under Wine the unpacked .exe keeps its identity,
# registers itself and refuses a second copy.
#   tests/package/check.sh [folder of the archives, build/release]
# Needs the build trees build/native and build/windows (their release-programs.txt;
# hvtest.exe and identity_check.exe for Wine). PACKAGE_KEEP=1 keeps the scratch folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
RELEASE="$(cd "${1:-$root/build/release}" && pwd)"
e2e="$root/tests/e2e"
version=$(sed -n 's/^project(HarbovaleScheduler VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
LINUX_TOP="harbovale-scheduler-$version-Linux-x86_64"
LINUX_ARCHIVE="$RELEASE/$LINUX_TOP.tar.gz"
WINDOWS_ARCHIVE="$RELEASE/HarbovaleScheduler-$version-win64.zip"

WORK="$(mktemp -d /tmp/hv-package.XXXXXX)"
started=$SECONDS

# archive_entries <archive>: its entries, sorted, one a line (folders end with '/').
archive_entries() { cmake -E tar tf "$1" | sort; }

# expected_entries <prefix> <build tree>: README.md, INSTALL.txt and the release programs
# that the build tree names, each behind <prefix>, sorted.
expected_entries() {
  { echo "${1}README.md"; echo "${1}INSTALL.txt"; sed "s|^|$1|" "$2/release-programs.txt"; } | sort
}

# holds_exactly <archive> <prefix> <build tree>
holds_exactly() { equals "$(archive_entries "$1")" "$(expected_entries "$2" "$3")"; }

# unpack <archive> <folder>
unpack() { mkdir -p "$2" && (cd "$2" && cmake -E tar xf "$1"); }

# ---- Linux archive, native program -----------------------------------------------------
linux() {
  BUILD="$root/build/native"
  source "$e2e/lib/common.sh"
  source "$e2e/lib/jobs.sh"
  source "$e2e/lib/posix.sh"
  source "$here/install-text.sh"

  # An ordinary user follows INSTALL.txt's commands for the tar.gz (install-text.sh) with a
  # umask that lets the group write (Debian's and Ubuntu's user private groups) and with one
  # that does not, the archive saved in their home.
  TAR_USER=hvtaruser
  eval "posix_$(declare -f cleanup_case)"
  cleanup_case() {
    posix_cleanup_case
    local uid
    pkill -KILL -u "$TAR_USER" 2>/dev/null
    uid=$(id -u "$TAR_USER" 2>/dev/null) || return 0
    rm -rf "/tmp/harbovale-$uid"
    userdel -r "$TAR_USER" 2>/dev/null
  }
  tar_text_followed() {
    local home
    cleanup_case
    require "an ordinary user" useradd -m "$TAR_USER" || return 1
    home=$(getent passwd "$TAR_USER" | cut -d: -f6)
    install -o "$TAR_USER" -m 644 "$LINUX_ARCHIVE" "$home/"
    follow_install_text tar.gz "$TAR_USER" "$1" "$home" "$home/Harbovale"
  }
  case_install_text_followed_from_the_tar_gz_with_umask_002() { tar_text_followed 002; }
  case_install_text_followed_from_the_tar_gz_with_umask_022() { tar_text_followed 022; }

  case_linux_archive_holds_exactly_its_files() {
    check "its name" test -f "$LINUX_ARCHIVE" || return 1
    check "its entries: README.md, INSTALL.txt and the programs in one folder" \
      holds_exactly "$LINUX_ARCHIVE" "$LINUX_TOP/" "$BUILD"
    unpack "$LINUX_ARCHIVE" "$CASE"
    check "README.md is the project's" cmp "$CASE/$LINUX_TOP/README.md" "$root/README.md"
    check "INSTALL.txt is the Linux one" \
      cmp "$CASE/$LINUX_TOP/INSTALL.txt" "$root/packaging/INSTALL-linux.txt"
    local program
    while read -r program; do
      check "$program may be run" test -x "$CASE/$LINUX_TOP/$program"
    done <"$BUILD/release-programs.txt"
  }

  # The unpacked folder is the installation: a demo job beside it is started once.
  case_unpacked_program_runs_a_demo_job() {
    local app="$CASE/$LINUX_TOP" cmd
    unpack "$LINUX_ARCHIVE" "$CASE"
    add_counting_job "$app" demo 1111111 14:30:00
    cmd=$(counting_command "$app" demo)
    start_scheduler "$app" "@$WEDNESDAY 14:29:58"
    check "it registers the unpacked program" wait_for 30 entry_is "$app/$SCHEDULER_EXE"
    require "the demo job starts" wait_for 30 started_once "$app" demo || return 1
    check "its start is recorded" \
      store_has_line "$app" "$cmd=$(store_time_text "$WEDNESDAY" 14:30:00)"
    check "SIGTERM ends it" stop_scheduler "$app"
    check "with exit code 0" equals "$(exit_code "$app")" 0
    check "nothing on standard error" test ! -s "$app/scheduler.err"
  }

  mapfile -t cases < <(list_cases)
  run_cases "$WORK/linux" "${cases[@]}"
  summary "package, Linux"
}

# ---- Windows archive, under Wine -------------------------------------------------------
windows() {
  BUILD="$root/build/windows"
  source "$e2e/lib/common.sh"
  source "$e2e/lib/jobs.sh"
  source "$e2e/lib/wine.sh"
  source "$here/install-text.sh"

  # identity_kept <program> <file description> plain|window: its version resource and
  # manifest, read back.
  identity_kept() {
    wine_env "$WINE" "$BUILD/identity_check.exe" "$(windows_path "$1")" "$2" "$(basename "$1")" \
      "$version" "$3" >>"$CASE/identity.txt" 2>&1
  }

  case_windows_archive_holds_exactly_its_files() {
    check "its name" test -f "$WINDOWS_ARCHIVE" || return 1
    check "its entries: README.md, INSTALL.txt and the programs, no folder" \
      holds_exactly "$WINDOWS_ARCHIVE" "" "$BUILD"
    unpack "$WINDOWS_ARCHIVE" "$CASE"
    check "README.md is the project's" cmp "$CASE/README.md" "$root/README.md"
    check "INSTALL.txt is the Windows one" cmp "$CASE/INSTALL.txt" "$root/packaging/INSTALL-windows.txt"
  }

  case_unpacked_exe_registers_and_refuses_a_second_copy() {
    local app="$CASE/Harbovale" second
    unpack "$WINDOWS_ARCHIVE" "$app"
    check "it keeps its identity (see identity.txt)" identity_kept "$app/$SCHEDULER_EXE" \
      "Harbovale Scheduler" plain
    check "the companion keeps its identity (see identity.txt)" \
      identity_kept "$app/HarbovaleJobs.exe" "Harbovale Jobs - what the scheduler sees" window
    add_idle_job "$app"
    start_scheduler "$app"
    require "it registers the unpacked program" wait_for 60 registered "$app" || return 1
    require "its hidden window exists" hidden_window_exists 30 || return 1
    hv delete-run-value "$RUN_VALUE_NAME" >/dev/null
    (cd "$app" && wine_env timeout 60 "$WINE" "$app/$SCHEDULER_EXE" >"$CASE/second.out" 2>&1)
    second=$?
    check "a second copy ends at once with code 0" equals "$second" 0
    check "the second copy wrote no Run value" run_value_absent
    check "the first copy still runs" scheduler_running "$app"
    check "no error box" no_error_reported
  }

  # The commands INSTALL.txt gives ("> " lines), each section as a batch file that Wine's
  # cmd runs in the folder the text implies: the package installed from the folder it was
  # saved in, the companion's table of a job the backup application put there, the Run value
  # deleted by the by-hand command, the package removed.
  MSI="$RELEASE/HarbovaleScheduler-$version-x64.msi"
  text_section() {  # text_section <title> <folder>: its status is the last command's
    local bat="$CASE/$(tr -c 'A-Za-z0-9\n' - <<<"$1").bat"
    { printf 'cd /d "%s"\r\n' "$(windows_path "$2")"
      section_commands "$root/packaging/INSTALL-windows.txt" '>' "$1" | sed 's/$/\r/'; } >"$bat"
    [ "$(wc -l <"$bat")" -gt 1 ] || { log "      no commands in \"$1\""; return 1; }
    wine_env timeout 300 "$WINE" cmd /c "$(windows_path "$bat")" >"${bat%.bat}.out" 2>&1
  }
  case_install_text_commands_work_under_wine() {
    local INSTALLED="$WINEPREFIX/drive_c/Program Files/Harbovale"
    require "the package" test -f "$MSI" || return 1
    require "Installing, as written" text_section Installing "$RELEASE" || return 1
    check "installs the programs into Program Files" test -f "$INSTALLED/$SCHEDULER_EXE"
    check "and the help and readme links' INSTALL.txt" cmp "$INSTALLED/INSTALL.txt" "$root/packaging/INSTALL-windows.txt"
    check "registers the scheduler" run_value_is "\"C:\\Program Files\\Harbovale\\$SCHEDULER_EXE\""
    add_job "$INSTALLED" nightly.hvj 'do_schedule=1,days=1111100,time=02:30:00,cmd=C:\backup.exe /job nightly'
    check "Seeing your jobs, as written, shows the job" text_section "Seeing your jobs" "$CASE"
    check "(its table)" grep -q 'nightly\.hvj.*scheduled' "$CASE/Seeing-your-jobs.out"
    rm -f "$INSTALLED/Backup Jobs/nightly.hvj"
    check "the by-hand reg delete, as written" text_section "Installing by hand: the zip" "$CASE"
    check "deletes the Run value" run_value_absent
    require "Removing, as written" text_section Removing "$RELEASE" || return 1
    check "removes the programs" test ! -e "$INSTALLED/$SCHEDULER_EXE"
  }

  # platform_start boots a prefix of its own (about 15 s, which this stage has to spare beside
  # the longer end-to-end ones). Never the Windows unit tests' prefix: the end-to-end stage's
  # ctest lists the unit tests through it meanwhile, and stopping its wineserver here would
  # end those Wine processes.
  trap 'platform_stop' EXIT
  platform_start || { echo "package, Windows: 0 passed, 1 failed"; return 1; }
  mapfile -t cases < <(list_cases)
  run_cases "$WORK/windows" "${cases[@]}"
  platform_stop
  trap - EXIT
  summary "package, Windows"
}

# ---- SHA256SUMS beside the artefacts ---------------------------------------------------
checksums() {
  source "$e2e/lib/common.sh"
  cleanup_case() { :; }  # the case starts nothing

  case_sha256sums_lists_every_artefact_and_holds() {
    require "SHA256SUMS is there" test -f "$RELEASE/SHA256SUMS" || return 1
    check "it lists exactly the archives and packages" equals \
      "$(sed 's/^[0-9a-f]\{64\}  //' "$RELEASE/SHA256SUMS")" \
      "$(cd "$RELEASE" && ls ./*.zip ./*.tar.gz ./*.msi ./*.deb | sed 's|^\./||' | LC_ALL=C sort)"
    check "sha256sum -c SHA256SUMS passes" eval '(cd "$RELEASE" && sha256sum --quiet -c SHA256SUMS)'
  }
  mapfile -t cases < <(list_cases)
  run_cases "$WORK/checksums" "${cases[@]}"
  summary "package, checksums"
}

status=0
(checksums) || status=1
(linux) || status=1
(windows) || status=1
bash "$here/check-texts.sh" || status=1
bash "$here/check-deb.sh" "$RELEASE" || status=1
bash "$here/check-msi.sh" "$RELEASE" || status=1
echo "release archives checked in $((SECONDS - started)) s" >&2
if ((status == 0)) && [ -z "${PACKAGE_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK" >&2; fi
exit $status
