#!/usr/bin/env bash
# CPU time of the real native scheduler per tick while the backup application runs, with
# 1,000 job files that have not changed: every tick lists the job folder and reads no file
# (the first rebuild read them all and kept what it read). utime + stime of the process from
# /proc/<pid>/stat over a span of whole seconds (one tick a second) after its first rebuild,
# which the script knows from the process having read every job file. Right after the span,
# the floor of a rebuild of as many files (RebuildFloor, the folder listed and every job file
# read whole with the bare platform calls) from harbovale_bench in the same build folder, so
# that both are measured in the same minute of a shared machine.
#   bench/tick-cpu.sh [build folder with harbovale-scheduler] [number of jobs] [seconds]
# Prints "tick cpu: <ms> ms per tick, <ticks> ticks, <bytes> bytes read" and, where the
# benchmarks are built, "floor: <ms> ms".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build/native}" && pwd)"
jobs=${2:-1000}
seconds=${3:-60}
[ -x "$build/harbovale-scheduler" ] || { echo "missing $build/harbovale-scheduler" >&2; exit 2; }
source "$here/scheduler-run.sh"

work=$(mktemp -d /tmp/hv-tick.XXXXXX)
scheduler_pid=""
finish() {
  [ -z "$scheduler_pid" ] || kill "$scheduler_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

make_job_folder "$jobs"
backup_app_starts
start_scheduler
# The first tick reads every job file; every later one finds them as they were.
wait_for 30 has_read "$scheduler_pid" "$job_bytes" || {
  echo "the scheduler did not read its job files" >&2
  still_running "$scheduler_pid"
  exit 1
}

clock_ticks=$(getconf CLK_TCK)
cpu_before=$(cpu_time "$scheduler_pid") read_before=$(bytes_read "$scheduler_pid")
start=$(date +%s%N)
sleep "$seconds"
cpu_after=$(cpu_time "$scheduler_pid") read_after=$(bytes_read "$scheduler_pid")
end=$(date +%s%N)
still_running "$scheduler_pid"
kill "$scheduler_pid"
wait "$scheduler_pid" || true
scheduler_pid=""

# Ticks are a second apart: the span's length in seconds is the number of ticks in it.
awk -v cpu=$((cpu_after - cpu_before)) -v hz="$clock_ticks" -v ns=$((end - start)) \
  -v bytes=$((read_after - read_before)) 'BEGIN {
    ticks = ns / 1e9
    printf "tick cpu: %.3f ms per tick, %.1f ticks, %d bytes read\n", cpu / hz / ticks * 1000, ticks, bytes
  }'

[ -x "$build/harbovale_bench" ] || exit 0
"$build/harbovale_bench" --benchmark_filter="^RebuildFloor/$jobs\$" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, -v name="\"RebuildFloor/${jobs}_median\"" '$1 == name {
    scale = $5 == "ns" ? 1e-6 : $5 == "us" ? 1e-3 : $5 == "s" ? 1e3 : 1
    printf "floor: %.3f ms\n", $4 * scale
  }'
