# An ordinary user follows packaging/INSTALL-linux.txt (INSTALL.txt of the tar.gz, in
# /usr/share/doc/harbovale-scheduler/ of the package) as written: the commands come from the
# text itself, so a text changed without its commands still working fails here.
#
# In the text a command is a line "$ <command>"; one ending in "# package" or "# tar.gz" is
# for that way of installing alone. "sudo <command>" runs as root here (no sudo on a build
# machine); every other command runs as the user, in a fresh environment of the user's own
# with the umask given, the commands of one section in one shell, as typed into one terminal.
# Sourced by check-deb.sh (the package) and check.sh (the tar.gz), after the e2e libraries.

INSTALL_TEXT="$root/packaging/INSTALL-linux.txt"

# section_commands <text> <prompt> <section title> [way]: the commands of that section, in
# order: its lines "<prompt> <command>" (indented), <version> filled in. With a way (package
# or tar.gz), a command that ends in "# package" or "# tar.gz" is kept only for its own way,
# without that comment.
section_commands() {
  awk -v prompt="$2" -v title="$3" -v way="${4:-}" '
    /^-+$/ && previous != "" { section = previous }
    { previous = $0 }
    section == title && index($0, prompt " ") && $0 ~ "^ *" {
      line = $0
      sub(/^ */, "", line)
      if (substr(line, 1, length(prompt) + 1) != prompt " ") next
      line = substr(line, length(prompt) + 2)
      if (way != "" && match(line, / +# (package|tar\.gz)$/)) {
        if (substr(line, RSTART) !~ "# " way "$") next
        line = substr(line, 1, RSTART - 1)
      }
      print line
    }' "$1" | sed "s/<version>/$version/g"
}
text_commands() { section_commands "$INSTALL_TEXT" '$' "$1" "$2"; }

# reader_shell <user> <umask> <folder> <script>: runs the script as the user in that folder,
# as in a desktop session: the user's own environment, no session bus, the clock a few
# seconds before a minute begins (a relative faketime: every process sees the same clock).
reader_shell() {
  local user=$1 mask=$2 folder=$3 script=$4 home
  home=$(getent passwd "$user" | cut -d: -f6)
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TZ=UTC \
    LD_PRELOAD="$LIBFAKETIME" FAKETIME="+$READER_OFFSET" FAKETIME_DONT_RESET=1 NO_FAKE_STAT=1 \
    bash -c 'umask "$1"; cd "$2" && eval "$3"' reader "$mask" "$folder" "$(cat "$script")"
}

# follow_section <title> <way> <user> <umask> <folder>: the section's commands in order; a
# run of the user's commands in one shell, a sudo command as root in the same folder. Output
# goes to the case's reader.log; the status is the last command's.
follow_section() {
  local title=$1 way=$2 user=$3 mask=$4 folder=$5 line status=0 n=0
  local -a commands
  mapfile -t commands < <(text_commands "$title" "$way")
  ((${#commands[@]})) || { log "      no commands in \"$title\" for the $way"; return 1; }
  local script="$CASE/reader-$((++READER_SCRIPTS)).sh"
  : >"$script"
  reader_flush() {
    [ -s "$script" ] || return 0
    reader_shell "$user" "$mask" "$folder" "$script" >>"$CASE/reader.log" 2>&1 </dev/null
    status=$?
    script="$CASE/reader-$((++READER_SCRIPTS)).sh"
    : >"$script"
  }
  for line in "${commands[@]}"; do
    printf '$ %s\n' "$line" >>"$CASE/reader.log"
    if [[ $line == "sudo "* ]]; then
      reader_flush
      # as root in a shell of its own (none of this script's functions), answering yes where
      # a person would (apt asks before it removes)
      yes | (cd "$folder" && env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        bash -c "${line#sudo }") >>"$CASE/reader.log" 2>&1
      status=${PIPESTATUS[1]}
    else
      printf '%s\n' "$line" >>"$script"
    fi
  done
  reader_flush
  return $status
}

# reader_sees_started <way> <user> <umask> <folder>: "Seeing your jobs" shows try.hvj started.
reader_sees_started() {
  local script="$CASE/seeing.sh"
  text_commands "Seeing your jobs" "$1" >"$script"
  reader_shell "$2" "$3" "$4" "$script" 2>&1 </dev/null | tee "$CASE/seeing.txt" |
    grep -qE '^.* try\.hvj +started '
}

# follow_install_text <way> <user> <umask> <folder of the download> <program folder>: the
# whole text, as the user: installed, the job folder made, a job due in a moment, the
# scheduler started, the job started and shown so by harbovale-jobs, the scheduler ended and
# everything removed, each by the text's own commands.
follow_install_text() {
  local way=$1 user=$2 mask=$3 download=$4 program=$5 home
  home=$(getent passwd "$user" | cut -d: -f6)
  READER_SCRIPTS=0 READER_OFFSET=0
  local scheduler="$program/harbovale-scheduler"
  local entry="$home/.config/autostart/harbovale-scheduler.desktop"
  running() { pgrep -u "$user" -fx "$scheduler" >/dev/null; }
  require "Installing, as written" follow_section "Installing" "$way" "$user" "$mask" "$download" || return 1
  require "the scheduler is there" test -x "$scheduler" || return 1
  # what the installed manual page says (check-deb.sh reads it)
  ! [ -e /usr/bin/harbovale-jobs ] || runuser -u "$user" -- env MANWIDTH=100 man harbovale-jobs 2>/dev/null |
    col -b | sed -n '/^SEE ALSO/,/^[A-Z]/{/^ *$/d;s/^ *//;p}' >"$CASE/see-also.txt"
  require "Your job folder, as written" follow_section "Your job folder" "$way" "$user" "$mask" "$home" || return 1
  # The clock of the user's processes at :57 of a minute (an offset of 1 to 2 minutes): the
  # job the text makes is due 3 s later.
  READER_OFFSET=$(((57 - 10#$(date +%S)) % 60 + 60))
  require "A first job, as written" follow_section "A first job" "$way" "$user" "$mask" "$home" || return 1
  require "Starting it, as written" follow_section "Starting it" "$way" "$user" "$mask" "$home" || return 1
  require "the scheduler runs as the user" wait_for 10 running || return 1
  check "it registers itself to start at log-in" wait_for 10 test -f "$entry"
  check "Seeing your jobs, as written, shows the job started (see seeing.txt)" \
    wait_for 30 reader_sees_started "$way" "$user" "$mask" "$home"
  check "the job made ~/harbovale-works" test -f "$home/harbovale-works"
  check "nothing on the scheduler's standard error but what the text's commands said" \
    eval '! grep -q "^Harbovale Scheduler:" "$CASE/reader.log"'
  check "Ending it, as written" follow_section "Ending it" "$way" "$user" "$mask" "$home"
  check "ends the scheduler" wait_for 10 eval '! running'
  check "Removing it, as written" follow_section "Removing it" "$way" "$user" "$mask" "$home"
  check "takes back its registration" test ! -e "$entry"
  check "and the programs" test ! -e "$scheduler"
}
