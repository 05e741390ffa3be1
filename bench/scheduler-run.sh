# Sourced by bench/memory.sh and bench/tick-cpu.sh: the native scheduler run in a folder of its
# own beside 1,000 (or more) job files that are never due, the backup application's lock, and
# what the measurements read of the running process. Callers set `work` (a scratch folder)
# and `build` (the folder with harbovale-scheduler) first.

# wait_for <deadline seconds> <command...>: the command until it succeeds or the deadline has
# passed (tests/e2e/lib/common.sh has the same; that file needs the end-to-end setup).
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# make_job_folder <jobs>: the program and <jobs> job files of 23 lines in $work/app, scheduled
# on no day: listed on every rebuild, never started. Sets job_bytes, their size together.
make_job_folder() {
  mkdir -p "$work/app/Backup Jobs" "$work/config" "$work/runtime"
  cp "$build/harbovale-scheduler" "$work/app/"
  local head="" line i
  for line in $(seq 1 22); do head+="source$line=/home/me/Documents/folder $line"$'\r\n'; done
  for i in $(seq 1 "$1"); do
    printf '%sdo_schedule=1,days=0000000,time=12:%02d:00,cmd=/usr/bin/backup --job %d\r\n' \
      "$head" $((i % 60)) "$i" >"$work/app/Backup Jobs/job$i.hvj"
  done
  job_bytes=$(cat "$work/app/Backup Jobs/"*.hvj | wc -c)
}

# start_scheduler: the scheduler of $work/app, as a user's session starts it; sets
# scheduler_pid.
start_scheduler() {
  (cd "$work/app" && exec env XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    ./harbovale-scheduler >/dev/null 2>"$work/scheduler.err" </dev/null) &
  scheduler_pid=$!
}

# The backup application's mutex is a lock file that someone holds (flock): here this shell
# holds it, on a descriptor of its own, until backup_app_stops. The scheduler opens the file
# itself and finds it locked by another.
backup_app_starts() {
  exec {backup_lock}>"$work/runtime/HarbovaleMutex_8m01349r464.lock"
  flock -n "$backup_lock"
}
backup_app_stops() { exec {backup_lock}>&-; }

# bytes_read <pid>: what the process has read so far (rchar: every read call's bytes).
bytes_read() { awk '$1 == "rchar:" { print $2 }' "/proc/$1/io"; }

# has_read <pid> <bytes>: the process has read at least that much.
has_read() { (($(bytes_read "$1") >= $2)); }

# cpu_time <pid>: user and system CPU time so far, in clock ticks (utime and stime, fields 14
# and 15 of /proc/<pid>/stat; counted after the command name, which may hold spaces).
cpu_time() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# still_running <pid>...: each process is there; otherwise says so, with the scheduler's error.
still_running() {
  local pid
  for pid in "$@"; do
    kill -0 "$pid" 2>/dev/null && continue
    echo "process $pid ended early" >&2
    cat "$work/scheduler.err" >&2
    return 1
  done
}
