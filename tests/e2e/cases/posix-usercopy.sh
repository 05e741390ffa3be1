# The program in a folder it may not write, as where root installed it or a read-only mount:
# the user's copy of the folder under XDG_STATE_HOME takes the store, and its job files stand
# in place of the folder's own.

# A read-only program folder: before the first start the companion names the copy as where
# the store will go; the due jobs start, the store is in the user's copy and not in
# the folder; a job file only the copy holds starts, one in both is read from the copy; a
# restart within the five minutes starts nothing twice; the companion shows the jobs
# started and names the copy's store.
case_a_read_only_program_folder_keeps_its_store_in_the_users_copy() {
  local app="$CASE/app" counts="$CASE/counts" copy json
  copy=$(user_copy "$app/")
  new_copy "$app"
  add_lister "$app"
  add_copy_jobs "$app" "$copy" "$counts"
  CASE_READ_ONLY_FOLDER=1

  check "before the first start, the companion names the copy as where the store will go" \
    grep -qxF "Store: \"${copy}qelvarn.dat\" (this user's copy of the folder), not written yet." \
    <(lister "$app" "@$WEDNESDAY 14:29:00")
  check "and writes nothing there" test ! -e "${copy}qelvarn.dat"

  start_scheduler "$app" "@$WEDNESDAY 14:29:55"
  check_copy_starts "$app" "$copy" "$counts" || return 1
  check "no error was reported" equals "$(cat "$app/scheduler.err")" ""
  stop_scheduler "$app"

  # Again within the five minutes: it reads the copy's store, and starts only the marker.
  start_scheduler "$app" "@$WEDNESDAY 14:31:00"
  require "the marker starts" wait_marker "$counts" || return 1
  check "nothing started twice" equals "$(cat "$counts"/{plain,copied,both-copy}.txt | wc -l)" 3

  json=$(lister "$app" "@$WEDNESDAY 14:31:10" --output=json)
  check "the companion names the copy's store" equals "$(jq -r .store <<<"$json")" "${copy}qelvarn.dat"
  check "and the copy" equals "$(jq -r .folderCopy <<<"$json")" "$copy"
  check "it shows every job started" equals \
    "$(jq -r '[.files[] | select(.status == "started") | .file] | sort | join(" ")' <<<"$json")" \
    "both.hvj copied.hvj marker.hvj plain.hvj"
  check "it shows the copy's command for the job in both" \
    grep -q both-copy <<<"$(jq -r '.files[] | select(.file == "both.hvj") | .schedule.cmd' <<<"$json")"
  check "its footer names the store it read" grep -qxF \
    "Store: \"${copy}qelvarn.dat\" (this user's copy of the folder)." <(lister "$app" "@$WEDNESDAY 14:31:10")
}

# An ordinary user of the machine, made once; the scheduler run as that user keeps its
# process id (setpriv changes the user and starts the program in its place).
POSIX_USER=hvposix
# The plain and the sanitizer runs may ask at the same moment: the one that loses the race
# (the user exists, or the user database is locked) asks again.
posix_user_made() {
  id "$POSIX_USER" >/dev/null 2>&1 || useradd -M -s /usr/sbin/nologin "$POSIX_USER" 2>/dev/null
}
posix_user_ready() { wait_for 20 posix_user_made; }
# start_as_user <folder> <faketime moment> <user's folder>: that user's session folders and
# the scheduler's output are in <user's folder>; the case's end stops the scheduler.
# CASE_PRELOAD names a library loaded beside faketime.
start_as_user() {
  local folder=$1 home=$3
  # faketime is loaded as the user only: its shared memory must be the user's.
  (cd "$folder" && exec setpriv --reuid="$POSIX_USER" --regid="$POSIX_USER" --clear-groups \
    env -u DBUS_SESSION_BUS_ADDRESS LD_PRELOAD="$LIBFAKETIME${CASE_PRELOAD:+ $CASE_PRELOAD}" FAKETIME="$2" \
    LC_ALL="$E2E_LC_ALL" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_STATE_HOME="$home/state" "$folder/$SCHEDULER_EXE" \
    >"$home/scheduler.out" 2>"$home/scheduler.err" </dev/null) &
  echo $! >"$folder/scheduler.pid"
  STARTED_FOLDERS+=("$folder")
}

# Something planted beside the store at the names its saves pick for their temporary files
# (the case chooses the program's random numbers: the first ten requests of the process give
# the names ending in AAAAAAAAAA to JJJJJJJJJJ), as a user who runs the scheduler meets it: a
# link to a file of the user's, in a program folder that anyone may write, and a leftover of
# root's (after a run with sudo) in the user's own program folder. Each time the job starts
# and its store is a file of the user's beside the program: the file behind the links keeps
# its text, the user's copy is not used.
case_what_others_left_beside_the_store_is_left_alone() {
  require "an ordinary user" posix_user_ready || return 1
  local root kind app user letter name
  root=$(mktemp -d /tmp/hv-e2e-beside.XXXXXX)
  chmod 755 "$root"
  for kind in link leftover; do
    app="$root/$kind" user="$root/$kind-user"
    new_copy "$app"
    add_counting_job "$app" backup 1111111 14:30:00
    mkdir -p "$user/runtime"
    if [ "$kind" == link ]; then
      chmod 777 "$app"
      echo "the user's own" >"$user/precious.txt"
    else
      chown "$POSIX_USER:" "$app"
    fi
    for letter in A B C D E F G H I J; do
      name="$app/qelvarn.dat.tmp.$(printf "$letter%.0s" {1..10})"
      if [ "$kind" == link ]; then ln -s "$user/precious.txt" "$name"; else echo "root's" >"$name"; fi
    done
    # The user may not reach into the build folder (a clone in a folder of mode 0700).
    cp "$BUILD/libhv_chosen_random.so" "$user/"
    chown -R "$POSIX_USER:" "$user"
    CASE_PRELOAD="$user/libhv_chosen_random.so" start_as_user "$app" "@$WEDNESDAY 14:29:58" "$user"
    check "$kind: the job starts" wait_for 30 started_once "$app" backup
    check "$kind: the store beside the program holds the start" store_has_line "$app" \
      "$(counting_command "$app" backup)=$(store_time_text "$WEDNESDAY" 14:30:00)"
    check "$kind: the store is a file of the user's" equals \
      "$(stat -c '%F %U' "$app/qelvarn.dat")" "regular file $POSIX_USER"
    check "$kind: the user's copy is not used" test ! -e "$user/state/harbovale-scheduler"
    check "$kind: no error" equals "$(cat "$user/scheduler.err")" ""
    stop_scheduler "$app"
  done
  check "the file behind the links keeps its text" equals "$(cat "$root/link-user/precious.txt")" \
    "the user's own"
  check "root's leftovers are left as they were" equals \
    "$(cat "$root"/leftover/qelvarn.dat.tmp.?????????? | sort -u)" "root's"
  check "every link is still there" equals "$(find "$root/link" -name 'qelvarn.dat.tmp.*' -type l | wc -l)" 10
  if ((CASE_FAILED == 0)); then rm -rf "$root"; else log "    files kept in $root"; fi
}

# A group that the ordinary user shares with another user of the machine, made once.
SHARED_GROUP=hvshared OTHER_USER=hvother
shared_group_made() {
  id "$OTHER_USER" >/dev/null 2>&1 || useradd -M -s /usr/sbin/nologin "$OTHER_USER" 2>/dev/null
  getent group "$SHARED_GROUP" >/dev/null || groupadd "$SHARED_GROUP" 2>/dev/null
  gpasswd -M "$POSIX_USER,$OTHER_USER" "$SHARED_GROUP" >/dev/null 2>&1
}
shared_group_is_there() {
  id "$OTHER_USER" >/dev/null 2>&1 &&
    [ "$(getent group "$SHARED_GROUP" | cut -d: -f4)" == "$POSIX_USER,$OTHER_USER" ]
}
# Made under the machine's lock for users, only when missing.
shared_group_ready() {
  posix_user_ready || return 1
  shared_group_is_there && return 0
  flock -w 120 /tmp/harbovale-system.lock bash -c \
    "$(declare -f shared_group_made); POSIX_USER=$POSIX_USER OTHER_USER=$OTHER_USER \
     SHARED_GROUP=$SHARED_GROUP shared_group_made"
  shared_group_is_there
}
as_user() { setpriv --reuid="$POSIX_USER" --regid="$POSIX_USER" --clear-groups "$@"; }

# An ordinary user whose umask is 002 (the default where each user has a group of their own)
# makes the copy's folders with mkdir -p, so they are 0775 with the user's own group: the job
# there starts. The same copy in a folder that a shared group may write is refused, naming the
# group and another user in it; the companion, before the same folder, shows the scheduler's
# own text and counts it as an error.
case_the_users_own_group_may_write_the_copy_a_shared_group_may_not() {
  require "a user and a group shared with another user" shared_group_ready || return 1
  local root app user copy old_umask refusal
  root=$(mktemp -d /tmp/hv-e2e-group.XXXXXX)
  chmod 755 "$root"
  app="$root/app" user="$root/user"
  new_copy "$app"  # root's, 0755: the user's copy takes the store
  add_lister "$app"
  mkdir -p "$user/runtime" "$user/counts"
  chown -R "$POSIX_USER:" "$user"
  copy="$user/state/harbovale-scheduler$app"
  as_user sh -c 'umask 002 && mkdir -p "$1/Backup Jobs"' sh "$copy"
  check "mkdir -p made the copy's folders 0775" equals \
    "$(stat -c %a "$user/state" "$user/state/harbovale-scheduler" "$copy/Backup Jobs" | sort -u)" 775
  add_counting_job "$user/counts" backup 1111111 14:30:00
  mv "$user/counts/Backup Jobs/backup.hvj" "$copy/Backup Jobs/"
  chown -R "$POSIX_USER:" "$user"
  chmod 664 "$copy/Backup Jobs/backup.hvj"
  old_umask=$(umask)
  umask 002
  start_as_user "$app" "@$WEDNESDAY 14:29:58" "$user"
  umask "$old_umask"
  check "the job in the 0775 copy starts" wait_for 30 started_once "$user/counts" backup
  check "the copy's store records it" store_has_line "$copy" \
    "$(counting_command "$user/counts" backup)=$(store_time_text "$WEDNESDAY" 14:30:00)"
  check "no error" equals "$(cat "$user/scheduler.err")" ""
  stop_scheduler "$app"

  chgrp "$SHARED_GROUP" "$user/state/harbovale-scheduler"
  refusal="Unsafe folder $user/state/harbovale-scheduler: group \"$SHARED_GROUP\" may write it, and user \"$OTHER_USER\" is in that group."
  start_as_user "$app" "@$SATURDAY 14:29:58" "$user"
  check "the scheduler refuses the copy, naming the group and another user in it" wait_for 30 \
    grep -qxF "Harbovale Scheduler: $refusal" "$user/scheduler.err"
  stop_scheduler "$app"
  local json status
  json=$(as_user env LD_PRELOAD="$LIBFAKETIME" FAKETIME="@$SATURDAY 14:30:10" LC_ALL="$E2E_LC_ALL" \
    XDG_CONFIG_HOME="$user/config" XDG_RUNTIME_DIR="$user/runtime" XDG_STATE_HOME="$user/state" \
    "$app/$LISTER_EXE" --output=json 2>/dev/null)
  status=$?
  check "the companion counts it as an error" equals "$status" 1
  check "the companion's JSON has the scheduler's own text" equals \
    "$(jq -r .copyError <<<"$json")" "$refusal"
  check "the companion's store line shows it" grep -qF "This user's copy is refused: \"$refusal\"" \
    <(as_user env LC_ALL="$E2E_LC_ALL" XDG_STATE_HOME="$user/state" XDG_RUNTIME_DIR="$user/runtime" \
      XDG_CONFIG_HOME="$user/config" "$app/$LISTER_EXE" 2>/dev/null)
  if ((CASE_FAILED == 0)); then rm -rf "$root"; else log "    files kept in $root"; fi
}
