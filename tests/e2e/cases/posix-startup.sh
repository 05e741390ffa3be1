# Start-up cases of the POSIX build alone: the quoting of the desktop entry's Exec line, the
# signals, an installation folder past 260 characters and a read-only autostart folder (the
# cases both platforms share are in both-startup.sh).

case_path_with_reserved_characters_is_quoted() {
  local copy="$CASE/my apps \$HOME"
  new_copy "$copy"
  add_idle_job "$copy"
  start_scheduler "$copy"
  check "Exec holds the quoted, escaped path" \
    wait_for 30 entry_is "\"$CASE/my apps \\\\\$HOME/$SCHEDULER_EXE\"" "$copy/$SCHEDULER_EXE"
  check "the entry is a valid desktop entry" desktop-file-validate "$(autostart_entry)"
}

case_signals_hangup_goes_on_interrupt_ends_with_0() {
  local copy="$CASE/app"
  new_copy "$copy"
  add_idle_job "$copy"
  start_scheduler "$copy"
  require "start-up is done" wait_for 30 entry_is "$copy/$SCHEDULER_EXE" || return 1
  # Had SIGHUP ended the program, its exit status would tell (129), not 0.
  signal_scheduler "$copy" HUP
  signal_scheduler "$copy" INT
  check "SIGINT ends it" wait_exit "$copy" 20
  check "with exit code 0 (SIGHUP did not end it)" equals "$(exit_code "$copy")" 0
}

# A folder path longer than 260 characters: the program knows its whole path, so the entry,
# the job folder and the store are where the program is.
case_installation_folder_longer_than_260_characters() {
  local copy="$CASE/$(printf 'x%.0s' {1..100})/$(printf 'y%.0s' {1..100})/$(printf 'z%.0s' {1..100})"
  require "the folder path is longer than 260 characters" test ${#copy} -gt 260 || return 1
  new_copy "$copy"
  add_counting_job "$copy" backup 1111111 14:30:00
  start_scheduler "$copy" "@$WEDNESDAY 14:29:58"
  check "the entry names the whole path" wait_for 30 entry_is "$copy/$SCHEDULER_EXE"
  check "and is a valid desktop entry" desktop-file-validate "$(autostart_entry)"
  require "the job in its job folder starts" wait_for 30 started_once "$copy" backup || return 1
  check "its start is recorded in the store beside it" \
    store_has_line "$copy" \
      "$(counting_command "$copy" backup)=$(store_time_text "$WEDNESDAY" 14:30:00)"
}

# As at log-on on Windows, where the Run key may not be written: an entry that cannot be
# written (a read-only file system here, which refuses even root) is no error when it
# already is the entry that would be written, and the same error as ever otherwise.
case_read_only_autostart_folder() {
  local copy="$CASE/app" folder
  folder="$(dirname "$(autostart_entry)")"
  new_copy "$copy"
  add_marker "$copy" 14:30:00
  require "a small file system for the autostart folder" mount_tmpfs "$folder" size=64k || return 1
  expected_entry "/opt/elsewhere/$SCHEDULER_EXE" >"$(autostart_entry)"
  require "made read-only" mount -o remount,ro "$folder" || return 1
  start_scheduler "$copy" "@$WEDNESDAY 14:29:58"
  check "holding another entry: it ends by itself" wait_exit "$copy" 30
  check "with exit code 0" equals "$(exit_code "$copy")" 0
  check "and one error line" equals "$(cat "$copy/scheduler.err")" \
    "Harbovale Scheduler: Failed to set data for 'Harbovale Scheduler'"

  mount -o remount,rw "$folder" && expected_entry "$copy/$SCHEDULER_EXE" >"$(autostart_entry)" &&
    require "holding its own entry, read-only again" mount -o remount,ro "$folder" || return 1
  rm -f "$copy/exit_code"
  start_scheduler "$copy" "@$WEDNESDAY 14:29:58"
  check "it goes on: its ticks run" wait_marker "$copy" 30
  check "it still runs" scheduler_running "$copy"
  check "no error line" test ! -s "$copy/scheduler.err"
}

# The entry is as the desktop entry rules say for every path, but two real readers of such
# entries do not start every path: GLib (`gio launch`, as GNOME starts entries) and
# systemd's autostart generator (as systemd-managed sessions do; its unit, as systemd itself
# reads it, is what the session would start) both start a path with spaces, neither one
# holding '%'; systemd none holding '\' or a control character (the generator makes no unit
# of an unquoted carriage return, and systemd refuses the unit of a quoted one or of a line
# break), while GLib starts those. The companion's log-on line says which.
case_desktops_that_cannot_start_the_registered_path_are_named() {
  require "GLib's gio and systemd's autostart generator are here" \
    test -x "$XDG_AUTOSTART_GENERATOR" -a -x "$(command -v gio)" || return 1
  local glibAndSystemd="desktops that start entries through GLib (GNOME) or systemd's autostart generator will not start it at log-on."
  check_desktop_readers "$CASE/my apps" starts starts "" || return 1
  check_desktop_readers "$CASE/my 100% apps" "does not start" "does not start" \
    " Its path holds '%': $glibAndSystemd" || return 1
  local systemdOnly="desktops that start entries through systemd's autostart generator will not start it at log-on."
  check_desktop_readers "$CASE/my \\apps" starts "does not start" \
    " Its path holds '\\': $systemdOnly" || return 1
  check_desktop_readers "$CASE/my"$'\r'"apps" starts "does not start" \
    " Its path holds a carriage return: $systemdOnly" || return 1
  check_desktop_readers "$CASE/my "$'\r'"apps" starts "does not start" \
    " Its path holds a carriage return: $systemdOnly" || return 1
  check_desktop_readers "$CASE/my"$'\n'"apps" starts "does not start" \
    " Its path holds a line break: $systemdOnly"
}

XDG_AUTOSTART_GENERATOR=/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator

# check_desktop_readers <folder> <GLib: starts|does not start> <the generator: the same>
# <what the companion's log-on line adds>: the scheduler there registers itself; then a tiny
# program in its place tells whether GLib started the entry, and from which path.
check_desktop_readers() {
  local copy=$1 glib=$2 systemd=$3 caveat=$4 units="$CASE/units" ran="$CASE/ran"
  log "    in \"$(basename "$copy")\":"
  new_copy "$copy"
  add_idle_job "$copy"
  add_lister "$copy"
  rm -rf "$units" "$ran" "$(autostart_entry)"
  start_scheduler "$copy"
  require "it registers itself" wait_for 30 test -s "$(autostart_entry)" || return 1
  stop_scheduler "$copy"
  check "the entry is a valid desktop entry" desktop-file-validate "$(autostart_entry)"
  check "the companion's log-on line" equals "$(lister "$copy" "" | grep '^Start at log-on:')" \
    "Start at log-on: registered, for the scheduler in this folder.$caveat"

  printf '#!/bin/sh\nprintf "%%s\\n" "$0" >"%s"\n' "$ran" >"$copy/$SCHEDULER_EXE"
  if [ "$glib" == starts ]; then
    check "GLib starts it" gio_launch
    check "from its path" wait_for 10 equals_file "$ran" "$copy/$SCHEDULER_EXE"
  else
    check "GLib does not start it" fails gio_launch
    check "nothing ran" test ! -e "$ran"
  fi

  mkdir -p "$units"
  XDG_CONFIG_HOME="$(config_dir)" "$XDG_AUTOSTART_GENERATOR" "$units" "$units" "$units" 2>/dev/null
  local unit="$units/app-harbovale\\x2dscheduler@autostart.service"
  if [ "$systemd" == starts ]; then
    check "the generator makes a unit that starts it" grep -qF "$copy/$SCHEDULER_EXE" "$unit"
    check "which systemd accepts" systemd_accepts "$unit"
  else
    check "the generator makes no unit of it, or one that systemd refuses" \
      fails systemd_accepts "$unit"
  fi
}
# systemd_accepts <unit>: systemd reads the unit as a session's manager does before it
# starts it, and says nothing against it (what it says is in verify.txt; it may speak of
# other units of the machine too). Its runtime folder is short: socket paths must fit.
systemd_accepts() {
  [ -e "$1" ] || return 1
  local runtime status=0
  runtime=$(mktemp -d /tmp/hv-rt.XXXXXX)
  XDG_RUNTIME_DIR="$runtime" systemd-analyze --user verify --man=no "$1" >"$CASE/verify.txt" 2>&1 ||
    status=$?
  rm -rf "$runtime"
  [ $status == 0 ] && ! grep -qF "$(basename "$1")" "$CASE/verify.txt"
}
gio_launch() { env XDG_CONFIG_HOME="$(config_dir)" gio launch "$(autostart_entry)" 2>>"$CASE/gio.err"; }
fails() { ! "$@"; }
equals_file() { [ -f "$1" ] && [ "$(cat "$1")" == "$2" ]; }
