#!/usr/bin/env bash
# Checks the Debian packages that scripts/package-deb.sh made: each holds exactly its files
# with the right fields and passes lintian (no hardening tag even among its "info" tags, and
# hardening-check passes for every program); the C library they need is the one INSTALL.txt
# states; and on this machine the amd64 package is installed with apt-get, used by an
# ordinary user, upgraded while the user's scheduler runs, removed and purged; the real
# readers of autostart entries (GLib's gio launch, systemd's autostart generator) start the
# scheduler from the package's system-wide entry for a user who never started it, and
# nothing, quietly, from the entries left after removal.
#   tests/package/check-deb.sh [folder of the packages, build/release]
# Runs as root (it installs the package and adds a user "hvdebuser", both removed again; a
# harbovale-scheduler package installed before it runs is purged). Needs the build
# trees build/native and build/arm64 (their release-programs.txt). PACKAGE_KEEP=1 keeps the
# scratch folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
RELEASE="$(cd "${1:-$root/build/release}" && pwd)"
e2e="$root/tests/e2e"
version=$(sed -n 's/^project(HarbovaleScheduler VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
PACKAGE=harbovale-scheduler
PROGRAM_DIR=/opt/harbovale
SYSTEM_ENTRY=/etc/xdg/autostart/harbovale-scheduler.desktop
XDG_AUTOSTART_GENERATOR=/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator
DEB_USER=hvdebuser
READER_USER=hvreader  # the one who follows INSTALL.txt
DEB_ARCHS=${HARBOVALE_DEB_ARCHS:-amd64 arm64}
WORK="$(mktemp -d /tmp/hv-package-deb.XXXXXX)"
started=$SECONDS

BUILD="$root/build/native"  # the native build tree, for the end-to-end libraries
source "$e2e/lib/common.sh"
source "$e2e/lib/jobs.sh"
source "$e2e/lib/posix.sh"
unset XDG_CONFIG_DIRS  # the machine's own: the package's system-wide entry is read there
source "$here/install-text.sh"

deb_of() { echo "$RELEASE/${PACKAGE}_${version}_$1.deb"; }
field() { dpkg-deb --field "$2" "$1"; }

# The C library version that a folder of programs needs: the highest GLIBC_ symbol version
# that they import.
glibc_floor() {
  local program
  for program in "$@"; do objdump -T "$program"; done | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' |
    sort -uV | tail -n 1
}
# The figure INSTALL.txt states: "needs the GNU C library (glibc) X or later".
install_text_floor() {
  tr '\n' ' ' <"$root/packaging/INSTALL-linux.txt" |
    sed -n 's/.*GNU C library (glibc) \([0-9.]*\) or later.*/\1/p'
}
depends_floor() { field Depends "$1" | sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p'; }

# The files and folders a package holds (without the leading "./").
deb_paths() {
  dpkg-deb --contents "$1" | sed -E 's/^([^ ]+ +){5}//; s/ -> .*//; s|^\./||; s|/$||' | sed '/^$/d' | sort
}
# What each package must hold: the release programs of its build tree and the rest.
expected_paths() {
  {
    printf '%s\n' etc etc/xdg etc/xdg/autostart "${SYSTEM_ENTRY#/}" \
      opt opt/harbovale "opt/harbovale/Backup Jobs" usr usr/bin usr/bin/harbovale-jobs \
      usr/share usr/share/doc usr/share/doc/$PACKAGE usr/share/doc/$PACKAGE/changelog.gz \
      usr/share/doc/$PACKAGE/copyright usr/share/doc/$PACKAGE/INSTALL.txt \
      usr/share/doc/$PACKAGE/README.md usr/share/lintian usr/share/lintian/overrides \
      usr/share/lintian/overrides/$PACKAGE usr/share/man usr/share/man/man1 \
      usr/share/man/man1/harbovale-jobs.1.gz
    sed 's|^|opt/harbovale/|' "$1/release-programs.txt"
  } | sort
}

# lintian, the slowest check of a package's files, runs for both packages from the start,
# beside the installation case (which mostly waits on apt and the scheduler's ticks).
declare -A LINTIAN_PIDS=()
start_lintian() {
  local arch
  for arch in $DEB_ARCHS; do
    [ -f "$(deb_of "$arch")" ] || continue
    lintian -I --fail-on error,warning "$(deb_of "$arch")" >"$WORK/lintian-$arch.txt" 2>&1 &
    LINTIAN_PIDS[$arch]=$!
  done
}
# lintian_clean <arch>: its verdict, its report in the case's lintian.txt.
lintian_clean() {
  local status=0
  wait "${LINTIAN_PIDS[$1]}" || status=$?
  cp "$WORK/lintian-$1.txt" "$CASE/lintian.txt"
  return $status
}

# hardening_check_options <arch>: hardening-check reads control-flow protection from the
# x86 marking alone (never on arm64), which a program carries only if every object linked into
# it does. Debian 12's C library start files (Scrt1.o) carry none, so no program built on it
# can (Debian's own /usr/bin/ls neither): the flags are given all the same (-fcf-protection,
# -mbranch-protection), and the check holds again by itself on a C library with the marking.
hardening_check_options() {
  [ "$1" == amd64 ] && readelf -n "$(gcc -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT, SHSTK' ||
    echo --nocfprotection
}
# hardened <arch> <program>...: hardening-check's verdict, its report in the case's hardening.txt.
hardened() {
  local arch=$1
  shift
  hardening-check $(hardening_check_options "$arch") "$@" >"$CASE/hardening.txt" 2>&1
}
# man_text <page.gz>: the manual page as man shows it, its SEE ALSO section alone.
man_text() {
  MANWIDTH=100 man -l "$1" 2>/dev/null | col -b | sed -n '/^SEE ALSO/,/^[A-Z]/{/^ *$/d;s/^ *//;p}'
}

# The long options a text names, sorted, one a line.
options_named() { grep -oE -- '--[a-z][a-z-]+' | sort -u; }

# ---- The packages, as files ------------------------------------------------------------
# check_package <arch> <build tree> <ELF machine>
check_package() {
  local arch=$1 tree=$2 machine=$3 deb program floor contents
  deb=$(deb_of "$arch")
  require "its name" test -f "$deb" || return 1
  contents=$(dpkg-deb --contents "$deb")
  check "Package" equals "$(field Package "$deb")" "$PACKAGE"
  check "Version" equals "$(field Version "$deb")" "$version"
  check "Architecture" equals "$(field Architecture "$deb")" "$arch"
  dpkg-deb --control "$deb" "$CASE/DEBIAN"
  check "no maintainer scripts" equals "$(ls "$CASE/DEBIAN" | tr '\n' ' ')" "conffiles control md5sums "
  check "the system-wide autostart entry is a conffile" equals "$(cat "$CASE/DEBIAN/conffiles")" "$SYSTEM_ENTRY"
  check "exactly its files" equals "$(deb_paths "$deb")" "$(expected_paths "$tree")"
  check "\"Backup Jobs\" is a folder" grep -q '^d.* \./opt/harbovale/Backup Jobs/$' <<<"$contents"
  check "harbovale-jobs on the PATH is the program's" \
    grep -q ' \./usr/bin/harbovale-jobs -> /opt/harbovale/harbovale-jobs$' <<<"$contents"
  check "every file is root's" equals "$(awk '$2 != "root/root"' <<<"$contents")" ""
  mkdir -p "$CASE/tree"
  dpkg-deb --extract "$deb" "$CASE/tree"
  check "the system-wide autostart entry is a valid desktop entry" \
    desktop-file-validate "$CASE/tree$SYSTEM_ENTRY"
  check "it starts the installed scheduler, if it is there (TryExec)" equals \
    "$(grep -E '^(Exec|TryExec)=' "$CASE/tree$SYSTEM_ENTRY")" \
    "$(printf 'Exec=%s\nTryExec=%s' "$PROGRAM_DIR/harbovale-scheduler" "$PROGRAM_DIR/harbovale-scheduler")"
  while read -r program; do
    check "$program is built for $machine" \
      grep -q "Machine:.*$machine" <(readelf -h "$CASE/tree/opt/harbovale/$program")
  done <"$tree/release-programs.txt"
  check "the manual page names every option of --help" equals \
    "$(zcat "$CASE/tree/usr/share/man/man1/harbovale-jobs.1.gz" | sed 's/\\-/-/g' | options_named)" \
    "$("$root/build/native/harbovale-jobs" --help | options_named)"
  floor=$(glibc_floor "$CASE/tree/opt/harbovale/"*-*)
  check "Depends names the C library its programs need ($floor)" equals "$(depends_floor "$deb")" "$floor"
  check "and libgcc's unwinder" grep -q 'libgcc-s1' <(field Depends "$deb")
  check "INSTALL.txt states that C library" equals "$(install_text_floor)" "$floor"
  check "the installing text and the README are the project's" eval \
    'cmp "$CASE/tree/usr/share/doc/$PACKAGE/INSTALL.txt" "$INSTALL_TEXT" &&
      cmp "$CASE/tree/usr/share/doc/$PACKAGE/README.md" "$root/README.md"'
  check "the manual page's SEE ALSO names the installing text" \
    grep -q "^/usr/share/doc/$PACKAGE/INSTALL.txt" <(man_text "$CASE/tree/usr/share/man/man1/harbovale-jobs.1.gz")
  check "hardening-check passes for every program (see hardening.txt)" hardened "$arch" \
    "$CASE/tree/opt/harbovale/"*-*
  check "lintian: no errors or warnings (see lintian.txt)" lintian_clean "$arch"
  check "lintian: no hardening tag at any level, info included" \
    equals "$(grep -E '^[A-Z]: [^ ]+: hardening-' "$CASE/lintian.txt")" ""
}

case_amd64_package_holds_its_files_and_passes_lintian() {
  check_package amd64 "$root/build/native" X86-64
  check "the tar.gz's programs need the same C library" \
    equals "$(glibc_floor "$root/build/native/harbovale-scheduler" "$root/build/native/harbovale-jobs")" \
    "$(install_text_floor)"
}
case_arm64_package_holds_its_files_and_passes_lintian() {
  check_package arm64 "$root/build/arm64" AArch64
}

# ---- The amd64 package, installed on this machine --------------------------------------
apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" >>"$CASE/apt.log" 2>&1
}
installed() { dpkg-query -W -f='${Status}' "$PACKAGE" 2>/dev/null | grep -q 'install ok installed'; }
installed_version() { dpkg-query -W -f='${Version}' "$PACKAGE"; }
user_home() { echo "/home/$DEB_USER"; }
# The user's copy of the program folder, where the scheduler keeps the user's files.
deb_user_copy() { echo "$(user_home)/.local/state/harbovale-scheduler$PROGRAM_DIR/"; }
as_user() { runuser -u "$DEB_USER" -- "$@"; }
# as_user_in_session <faketime moment> <command...>: as in the user's desktop session (a
# fresh environment of the user's own), the clock set by faketime.
as_user_in_session() {
  local moment=$1
  shift
  as_user env -i HOME="$(user_home)" USER="$DEB_USER" PATH=/usr/local/bin:/usr/bin:/bin \
    LC_ALL="$E2E_LC_ALL" TZ=UTC LD_PRELOAD="$LIBFAKETIME" FAKETIME="$moment" \
    FAKETIME_DONT_RESET=1 NO_FAKE_STAT=1 "$@"
}
# The user's scheduler: its process id (the program, not runuser), once it runs.
user_scheduler_pid() { pgrep -u "$DEB_USER" -x -f "$PROGRAM_DIR/harbovale-scheduler" 2>/dev/null; }
start_user_scheduler() {
  as_user_in_session "$1" "$PROGRAM_DIR/harbovale-scheduler" \
    >>"$CASE/scheduler.out" 2>>"$CASE/scheduler.err" </dev/null &
  wait_for 10 user_scheduler_pid >/dev/null
}
stop_user_scheduler() {
  local pid
  pid=$(user_scheduler_pid) || return 0
  kill -TERM "$pid"
  wait_for 20 eval '! kill -0 '"$pid"' 2>/dev/null'
}
# The files the package put on the system, besides the folders it shares with others.
package_files_present() {
  local path
  for path in "$PROGRAM_DIR" /usr/bin/harbovale-jobs /usr/share/doc/$PACKAGE \
    /usr/share/man/man1/harbovale-jobs.1.gz /usr/share/lintian/overrides/$PACKAGE; do
    [ -e "$path" ] || [ -L "$path" ] && { log "      still there: $path"; return 0; }
  done
  return 1
}
no_package_files() { ! package_files_present; }
# The user's own files: the job file, the store and the autostart entry, as before.
user_state_kept() {
  [ "$(fingerprint "$(deb_user_copy)qelvarn.dat")" == "$STORE_FINGERPRINT" ] &&
    [ -f "$(deb_user_copy)Backup Jobs/demo.hvj" ] &&
    [ -f "$(user_home)/.config/autostart/harbovale-scheduler.desktop" ]
}
deb_entry_is() {
  [ "$(cat "$(user_home)/.config/autostart/harbovale-scheduler.desktop" 2>/dev/null)" == "$(expected_entry "$1")" ]
}
# user_job <name> <time>: the user writes a job file <name>.hvj due every day at that time in
# the copy's "Backup Jobs"; its command counts its starts in <name>.txt in the user's home.
user_job() {
  as_user bash -c "$(declare -f add_job counting_command)
    add_job '$(deb_user_copy)' $1.hvj \"do_schedule=1,days=1111111,time=$2,cmd=\$(counting_command '$(user_home)' $1)\""
}
job_status() {
  as_user_in_session "@$WEDNESDAY 14:30:20" harbovale-jobs --output=json |
    jq -r --arg f "$1" '.files[] | select(.file == $f) | .status'
}

# ---- The readers of autostart entries, as in the user's desktop session ----------------
user_entry() { echo "$(user_home)/.config/autostart/harbovale-scheduler.desktop"; }
# session_start <faketime moment> <entry>: GLib starts the entry as GNOME does at log-in
# (`gio launch`), as the user; what it and the program it starts write to standard error
# goes to session.err.
session_start() {
  as_user_in_session "$1" gio launch "$2" >>"$CASE/session.out" 2>>"$CASE/session.err" </dev/null
}
# generate_units: the units systemd's autostart generator makes for the user, in units/
# (what it says in generator.err); true when it made the scheduler's.
generate_units() {
  rm -rf "$CASE/units"
  mkdir -p "$CASE/units"
  XDG_CONFIG_HOME="$(user_home)/.config" "$XDG_AUTOSTART_GENERATOR" \
    "$CASE/units" "$CASE/units" "$CASE/units" 2>"$CASE/generator.err"
  [ -f "$(scheduler_unit)" ]
}
scheduler_unit() { echo "$CASE/units/app-harbovale\x2dscheduler@autostart.service"; }
# systemd's own reading of that unit, as a systemd-managed session loads it before it
# starts it: no complaint about it (verify.txt may speak of other units of the machine), the
# program there. Its runtime folder is short: socket paths must fit.
systemd_accepts_unit() {
  local runtime status=0
  runtime=$(mktemp -d /tmp/hv-rt.XXXXXX)
  XDG_RUNTIME_DIR="$runtime" systemd-analyze --user verify --man=no "$(scheduler_unit)" \
    >"$CASE/verify.txt" 2>&1 || status=$?
  rm -rf "$runtime"
  [ $status == 0 ] && ! grep -qF "$(basename "$(scheduler_unit)")" "$CASE/verify.txt"
}
# What the readers say about entries whose program is gone, as GLib and systemd skip them:
# GLib no more than that it could not load them (it never tried to start anything).
gio_only_refused_to_load() {
  [ -s "$CASE/session.err" ] && ! grep -v 'Unable to load application information' "$CASE/session.err"
}
user_scheduler_gone() { ! user_scheduler_pid >/dev/null; }
# program_file_gone <pid>: the process runs a program file that was replaced or removed.
program_file_gone() { [[ "$(readlink "/proc/$1/exe")" == *" (deleted)" ]]; }
# The command by which INSTALL.txt tells a user to hide the package's entry (two lines).
install_text_hide_command() { text_commands "Every user of the machine (the package)" package | grep Hidden=true; }
log_on_line() {
  as_user_in_session "@$WEDNESDAY 14:30:00" harbovale-jobs | grep '^Start at log-on:'
}
# The command by which INSTALL.txt tells a user to end the scheduler of the package.
install_text_end_command() { text_commands "Ending it" package; }
system_entry_as_packed() { cmp -s "$SYSTEM_ENTRY" "$root/packaging/debian/harbovale-scheduler.desktop"; }
fails() { ! "$@"; }

# Whatever the case installed, started or made goes again: the package (purged), the user's
# scheduler, the user with its home and its lock folder (no XDG_RUNTIME_DIR: /tmp/harbovale-<uid>).
cleanup_case() {
  local pid uid user
  stop_user_scheduler || { pid=$(user_scheduler_pid) && kill -KILL "$pid"; }
  ! dpkg-query -W "$PACKAGE" >/dev/null 2>&1 || apt purge "$PACKAGE" || dpkg --purge "$PACKAGE"
  pkill -KILL -u "$READER_USER" 2>/dev/null
  for user in "$DEB_USER" "$READER_USER"; do
    uid=$(id -u "$user" 2>/dev/null) || continue
    rm -rf "/tmp/harbovale-$uid"
    userdel -r "$user" 2>/dev/null
  done
}

# Installed as a person would: apt-get install of the file. A new user's desktop session
# starts the scheduler from the system-wide autostart entry (GLib and systemd's generator
# read it); with no job it removes only its own entry, quietly. An ordinary user's job file in
# that user's copy of "Backup Jobs" starts once, the autostart entry names the installed
# program, harbovale-jobs (on the PATH) shows the start. An upgrade while the scheduler runs
# keeps its store, which the new program reads. Removal leaves none of the package's files
# but the system-wide entry (a conffile, which purge removes) and every file of the user's;
# the scheduler that runs goes on until ended with INSTALL.txt's command; the entries left
# start nothing and draw no complaint from the readers.
case_amd64_package_from_install_to_purge() {
  local deb later cmd copy entry
  deb=$(deb_of amd64)
  later="$CASE/later"
  cleanup_case  # what a run that was killed left behind
  # The later version to upgrade to, packed meanwhile.
  HARBOVALE_DEB_VERSION="$version+1" HARBOVALE_DEB_ARCHS=amd64 \
    bash "$root/scripts/package-deb.sh" "$later" >>"$CASE/package-deb.log" 2>&1 &
  local packing=$!

  require "apt-get install of the package" apt install "$deb" || return 1
  check "dpkg has it installed" installed
  check "the programs are in $PROGRAM_DIR" test -x "$PROGRAM_DIR/harbovale-scheduler" -a -x "$PROGRAM_DIR/harbovale-jobs"
  check "with an empty \"Backup Jobs\"" equals "$(ls -A "$PROGRAM_DIR/Backup Jobs")" ""
  check "harbovale-jobs is on the PATH" equals "$(command -v harbovale-jobs)" /usr/bin/harbovale-jobs
  check "nothing started it" equals "$(pgrep -f "$PROGRAM_DIR/" | tr '\n' ' ')" ""

  check "the system-wide autostart entry is there" system_entry_as_packed

  # A new user who never started anything: the entry for every user starts the scheduler.
  require "an ordinary user" useradd -m "$DEB_USER" || return 1
  copy=$(deb_user_copy)
  check "systemd's generator makes the unit of the system-wide entry" generate_units
  check "that starts the installed scheduler" \
    grep -qx "ExecStart=:$PROGRAM_DIR/harbovale-scheduler" "$(scheduler_unit)"
  check "and systemd accepts it (see verify.txt)" systemd_accepts_unit
  # No job yet: the scheduler ends by itself and removes its own entry, not the system one.
  check "GLib starts the system-wide entry" session_start "@$WEDNESDAY 14:29:58" "$SYSTEM_ENTRY"
  check "with no job, the scheduler ends by itself" wait_for 30 user_scheduler_gone
  check "after registering itself (it made the user's autostart folder)" \
    test -d "$(dirname "$(user_entry)")"
  check "and removing its own entry" test ! -e "$(user_entry)"
  check "not the system-wide one" system_entry_as_packed
  check "nothing on standard error" test ! -s "$CASE/session.err"
  check "harbovale-jobs: the system-wide entry starts it at log-on" equals "$(log_on_line)" \
    "Start at log-on: registered, for the scheduler in this folder."
  # The user who wants none of it hides the system-wide entry as INSTALL.txt says.
  check "INSTALL.txt's entry that hides it" as_user_in_session "@$WEDNESDAY 14:30:00" \
    bash -c "$(install_text_hide_command)"
  check "is a valid desktop entry" desktop-file-validate "$(user_entry)"
  check "systemd's generator makes no unit then" fails generate_units
  check "harbovale-jobs says it is not registered" equals "$(log_on_line)" \
    "Start at log-on: not registered."
  rm -f "$(user_entry)"

  user_job demo 14:30:00
  cmd=$(counting_command "$(user_home)" demo)
  check "with a job, GLib starts the system-wide entry" \
    session_start "@$WEDNESDAY 14:29:58" "$SYSTEM_ENTRY"
  require "the user's scheduler runs" wait_for 10 user_scheduler_pid >/dev/null || return 1
  check "as the user" equals "$(ps -o user= -p "$(user_scheduler_pid)")" "$DEB_USER"
  require "the job starts" wait_for 30 started_once "$(user_home)" demo || return 1
  check "its start is in the store of the user's copy" \
    store_has_line "$copy" "$cmd=$(store_time_text "$WEDNESDAY" 14:30:00)"
  check "the program folder holds nothing new" \
    equals "$(find "$PROGRAM_DIR" -mindepth 1 | sort | tr '\n' ' ')" \
    "$PROGRAM_DIR/Backup Jobs $PROGRAM_DIR/harbovale-jobs $PROGRAM_DIR/harbovale-scheduler "
  entry="$(user_home)/.config/autostart/harbovale-scheduler.desktop"
  check "the autostart entry names the installed program" wait_for 10 deb_entry_is "$PROGRAM_DIR/harbovale-scheduler"
  check "and is a valid desktop entry" desktop-file-validate "$entry"
  check "the same as the system-wide one, read in its place" cmp "$entry" "$SYSTEM_ENTRY"
  check "systemd's generator makes one unit, of the user's entry" generate_units
  check "nothing on standard error" test ! -s "$CASE/session.err"
  check "harbovale-jobs shows the job started" equals "$(job_status demo.hvj)" started
  check "and the scheduler running" equals \
    "$(as_user_in_session "@$WEDNESDAY 14:30:20" harbovale-jobs --output=json | jq -r .scheduler.running)" true
  STORE_FINGERPRINT=$(fingerprint "${copy}qelvarn.dat")

  local pid
  pid=$(user_scheduler_pid)
  require "a later version to upgrade to" wait "$packing" || return 1
  require "apt-get install of a later version over it" apt install "$later/${PACKAGE}_${version}+1_amd64.deb" || return 1
  check "dpkg has the later version" equals "$(installed_version)" "$version+1"
  check "the scheduler still runs" kill -0 "$pid"
  check "from the program file it was started from" program_file_gone "$pid"
  check "its store is kept" user_state_kept
  stop_user_scheduler
  # The next log-in, within the job's five minutes: the new program reads the kept store.
  user_job marker 14:31:02
  start_user_scheduler "@$WEDNESDAY 14:31:00"
  check "the new program starts the next job" wait_for 30 started_once "$(user_home)" marker
  check "but not the one it started before" started_once "$(user_home)" demo
  STORE_FINGERPRINT=$(fingerprint "${copy}qelvarn.dat")

  pid=$(user_scheduler_pid)
  require "apt-get remove" apt remove "$PACKAGE" || return 1
  check "dpkg has it no more" eval '! installed'
  check "none of its files is left" no_package_files
  check "the user's files are kept" user_state_kept
  check "the running scheduler goes on" kill -0 "$pid"
  check "from the program file it was started from" program_file_gone "$pid"
  check "INSTALL.txt's command ends it" as_user_in_session "@$WEDNESDAY 14:31:00" \
    sh -c "exec $(install_text_end_command)"
  check "it has ended" wait_for 20 user_scheduler_gone
  # The entries left (the conffile until purge, the user's in the home) start nothing, and
  # the readers say nothing of them: TryExec names a program that is not there.
  check "the system-wide entry stays until purge (a conffile)" system_entry_as_packed
  : >"$CASE/session.err"
  check "GLib does not start the system-wide entry left" \
    fails session_start "@$WEDNESDAY 14:31:00" "$SYSTEM_ENTRY"
  check "nor the user's" fails session_start "@$WEDNESDAY 14:31:00" "$(user_entry)"
  check "nothing started" user_scheduler_gone
  check "GLib only says that it could not load them (session.err)" gio_only_refused_to_load
  check "systemd's generator makes no unit of them" fails generate_units
  check "and says nothing (generator.err)" test ! -s "$CASE/generator.err"
  mv "$(user_entry)" "$CASE/user-entry"
  check "nor of the system-wide one alone" fails generate_units
  check "of which it says nothing either" test ! -s "$CASE/generator.err"
  mv "$CASE/user-entry" "$(user_entry)"
  # (installed again for the purge: apt-get install was tried above)
  check "installed again" dpkg -i "$deb" >>"$CASE/apt.log"
  require "apt-get purge" apt purge "$PACKAGE" || return 1
  check "dpkg knows it no more" eval '! dpkg-query -W "$PACKAGE" >/dev/null 2>&1'
  check "none of its files is left" no_package_files
  check "the system-wide entry neither" test ! -e "$SYSTEM_ENTRY"
  check "the user's files are kept" user_state_kept
}

# An ordinary user, with a umask that lets the group write (Debian's and Ubuntu's user private
# groups) and with one that does not, follows INSTALL.txt's commands for the package: see
# install-text.sh.
install_text_followed() {
  cleanup_case
  require "an ordinary user" useradd -m "$READER_USER" || return 1
  follow_install_text package "$READER_USER" "$1" "$RELEASE" "$PROGRAM_DIR"
  check "man harbovale-jobs showed SEE ALSO with INSTALL.txt" grep -q "^/usr/share/doc/$PACKAGE/INSTALL.txt" "$CASE/see-also.txt"
  check "dpkg has the package no more" eval '! installed'
}
case_amd64_install_text_followed_with_umask_002() { install_text_followed 002; }
case_amd64_install_text_followed_with_umask_022() { install_text_followed 022; }

# HARBOVALE_DEB_ARCHS (as for package-deb.sh) checks only the packages of those processors:
# the test command checks the arm64 one once its build tree is done.
mapfile -t cases < <(list_cases | grep -E "^case_(${DEB_ARCHS// /|})_")
[[ " ${cases[*]} " != *lintian* ]] || start_lintian
run_cases "$WORK" "${cases[@]}"
summary "package, Debian"
status=$?
echo "Debian packages checked in $((SECONDS - started)) s" >&2
if ((status == 0)) && [ -z "${PACKAGE_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK" >&2; fi
exit $status
