# An installer's restart manager closes the running scheduler to replace its files as the
# system does at log-off, with ENDSESSION_CLOSEAPP: it agrees, and ends with exit code 0,
# leaving the store whole and the Run value as it was (the restart manager starts it again
# after the install, or the next log-on does).

case_closed_by_an_installers_restart_manager_it_ends_as_at_log_off() {
  local copy="$CASE/app" store_before
  new_copy "$copy"
  add_marker "$copy" 14:30:00
  start_scheduler "$copy" "@$WEDNESDAY 14:29:57"
  require "the marker job starts" wait_marker "$copy" 60 || return 1
  require "the store holds its start" store_has_line "$copy" \
    "$(counting_command "$copy" marker)=$(store_time_text "$WEDNESDAY" 14:30:00)" || return 1
  require "it is registered" registered "$copy" || return 1
  store_before=$(fingerprint "$copy/qelvarn.dat")

  check "asked to end, it agrees" equals "$(hv end-session "$HIDDEN_WINDOW_CLASS")" agreed
  check "it ends" wait_exit "$copy" 30
  check "with exit code 0" equals "$(exit_code "$copy")" 0
  check "the store is as it was" equals "$(fingerprint "$copy/qelvarn.dat")" "$store_before"
  check "nothing is left beside it" equals "$(ls "$copy" | grep -c '\.tmp$')" 0
  check "the Run value is as it was" registered "$copy"
  check "no error box" no_error_reported
}
