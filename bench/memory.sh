#!/usr/bin/env bash
# Resident memory of the native scheduler with 1,000 jobs listed, beside the cron daemon
# (Debian's `cron`) measured in the same run: VmRSS and VmHWM from /proc/<pid>/status, with
# the anonymous (heap, stacks) and file-backed (program and libraries) parts. The scheduler
# is measured idle, and then while the backup application runs: every tick rebuilds, and
# the rebuilds keep what they read of each job file.
#   bench/memory.sh [build folder with harbovale-scheduler] [number of jobs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build/native}" && pwd)"
jobs=${2:-1000}
[ -x "$build/harbovale-scheduler" ] || { echo "missing $build/harbovale-scheduler" >&2; exit 2; }
command -v cron >/dev/null || { echo "cron is not installed (scripts/install-deps.sh)" >&2; exit 2; }
source "$here/scheduler-run.sh"

work=$(mktemp -d /tmp/hv-memory.XXXXXX)
scheduler_pid="" cron_pid=""
finish() {
  [ -z "$scheduler_pid" ] || kill "$scheduler_pid" 2>/dev/null || true
  [ -z "$cron_pid" ] || kill "$cron_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

make_job_folder "$jobs"
start_scheduler
cron -f >/dev/null 2>&1 </dev/null &
cron_pid=$!

# Let the scheduler reach its steady state: the first tick rebuilds, later ticks only check.
sleep 4
still_running "$scheduler_pid" "$cron_pid"

field() { awk -v name="$2:" '$1 == name { print $2 }' "/proc/$1/status"; }
report() {
  printf '%-26s %8s %8s %8s %8s\n' "$1" "$(field "$2" VmRSS)" "$(field "$2" VmHWM)" \
    "$(field "$2" RssAnon)" "$(field "$2" RssFile)"
}
printf '%-26s %8s %8s %8s %8s   (kB)\n' process VmRSS VmHWM RssAnon RssFile
report "scheduler, $jobs jobs" "$scheduler_pid"
idle_rss=$(field "$scheduler_pid" VmRSS)

# The backup application starts: the next tick reads every job file again (the scheduler let
# go of what it kept when it went idle) and the ones after it read none. A few ticks on, the
# rebuilds have settled.
read_before=$(bytes_read "$scheduler_pid")
backup_app_starts
wait_for 30 has_read "$scheduler_pid" $((read_before + job_bytes)) || {
  echo "the scheduler did not read its job files again" >&2
  exit 1
}
sleep 3
still_running "$scheduler_pid" "$cron_pid"
report "scheduler, backup running" "$scheduler_pid"
running_rss=$(field "$scheduler_pid" VmRSS)
report "cron -f" "$cron_pid"

cron_rss=$(field "$cron_pid" VmRSS)
for state in idle running; do
  rss=${state}_rss
  if ((${!rss} < cron_rss)); then
    echo "memory: the scheduler's resident memory ($state) is below cron's"
  else
    echo "memory: the scheduler's resident memory ($state) is NOT below cron's"
  fi
done
