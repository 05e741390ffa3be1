#!/usr/bin/env bash
# same-json.sh <native harbovale-jobs> [emulator...] <cross-built harbovale-jobs>: the
# companion built for another processor, run under its emulator, gives the same JSON document
# for a folder as the native one, at several moments, in two time zones. The folder holds a
# job of each kind (weekdays, days of the month, one past its start, one that fails in the
# scheduler, one off, a file that is ignored) and a store. SAME_JSON_KEEP=1 keeps the folder.
set -euo pipefail
native=$1
shift
dir=$(mktemp -d)
trap '[ -n "${SAME_JSON_KEEP:-}" ] || rm -rf "$dir"' EXIT
mkdir -p "$dir/Backup Jobs"

# job <file> <schedule line>: a job file whose 23rd line is the schedule.
job() {
  { for i in $(seq 1 22); do printf 'line %d\r\n' "$i"; done; printf '%s\r\n' "$2"; } \
    >"$dir/Backup Jobs/$1"
}
job weekdays.hvj 'do_schedule=1,days=1111100,time=14:30:00,cmd=/opt/backup --job weekdays'
job monthly.hvj 'do_schedule=1,days=1000000000000010000000000000001,time=02:30:00,cmd=/opt/backup --job monthly'
job started.hvj 'do_schedule=1,days=1111111,time=09:00:00,cmd=/opt/backup /level=full'
job broken.hvj 'do_schedule=1,days=11111,time=25:99,cmd=/opt/backup --job broken'
job off.hvj 'do_schedule=0,days=1111111,time=10:00:00,cmd=/opt/backup --job off'
printf 'not a job\r\n' >"$dir/Backup Jobs/notes.txt"
printf '/opt/backup /level|full=12/9/26 9:00:00 am\r\n' >"$dir/qelvarn.dat"

compared=0
for zone in UTC Europe/Berlin; do
  for now in 2026-12-09T14:29:00 2026-12-12T23:59:59 2027-03-28T02:30:00; do
    options=(--dir "$dir" --output=json --all --iterations=5 --now="$now")
    TZ=$zone LC_ALL=C.UTF-8 "$native" "${options[@]}" >"$dir/native.json" || true
    TZ=$zone LC_ALL=C.UTF-8 "$@" "${options[@]}" >"$dir/cross.json" || true
    [ -s "$dir/native.json" ] || { echo "the native program wrote nothing ($zone, $now)" >&2; exit 1; }
    if ! cmp -s "$dir/native.json" "$dir/cross.json"; then
      echo "the documents differ ($zone, $now):" >&2
      diff "$dir/native.json" "$dir/cross.json" >&2 || true
      exit 1
    fi
    compared=$((compared + 1))
  done
done
echo "$compared documents the same from both programs"
