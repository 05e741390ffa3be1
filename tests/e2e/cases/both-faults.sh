# Faults common to both platforms: a job folder far larger than usual.

# 10,000 job files while the backup application runs, so every tick reads all of them: the
# ticks still come, and the one due job among them starts once.
case_ten_thousand_job_files() {
  local app="$CASE/app"
  new_copy "$app"
  add_idle_jobs "$app" 9998
  add_counting_job "$app" backup 1111111 14:30:00
  add_marker "$app" 14:30:05
  require "the backup application runs" backup_app_starts || return 1
  start_scheduler "$app" "@$WEDNESDAY 14:29:57"
  require "the due job starts" wait_for 120 started_once "$app" backup || return 1
  require "the clock passes 14:30:05 (ticks go on)" wait_marker "$app" 120 || return 1
  check "the due job started once" equals "$(starts "$app" backup)" 1
  check "the scheduler keeps running" scheduler_running "$app"
  check "no error" no_error_reported "$app"
  backup_app_stops
}
