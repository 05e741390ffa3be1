# The Windows Installer package, installed, used, upgraded and removed with Wine's msiexec in
# a fresh prefix of the case's own (a log-on there ends that prefix's wineserver, which the
# other cases' prefix must never see). The packages come from scripts/package-msi.sh and the
# build's programs: the project's version, and an older one (0.0.1, the same files) to
# upgrade from.

MSI_OLD_VERSION=0.0.1
MSI_FOLDER_WINDOWS='C:\Program Files\Harbovale'

msi_version() { sed -n 's/^project(HarbovaleScheduler VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt"; }
msi_installed() { echo "$WINEPREFIX/drive_c/Program Files/Harbovale"; }

# msiexec <arguments...>: Wine's msiexec, its exit code; its log in $CASE/msiexec-<n>.log.
MSI_RUNS=0
msiexec() {
  MSI_RUNS=$((MSI_RUNS + 1))
  wine_env "$WINE" msiexec "$@" /l*v "$(windows_path "$CASE/msiexec-$MSI_RUNS.log")" \
    >"$CASE/msiexec-$MSI_RUNS.out" 2>&1
}

# The Add/Remove Programs entries, one line each: name, version, publisher, help link.
arp_entries() {
  wine_env "$WINE" reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | awk -F '    ' '
      /^HKEY_/ { if (name != "") print name "|" version "|" publisher "|" help; name = version = publisher = help = "" }
      $2 == "DisplayName" { name = $4 }
      $2 == "DisplayVersion" { version = $4 }
      $2 == "Publisher" { publisher = $4 }
      $2 == "HelpLink" { help = $4 }
      END { if (name != "") print name "|" version "|" publisher "|" help }' | grep -v '^|' | sort
}

# The Start menu shortcut: the all-users Start menu's, or, where Wine puts a per-machine
# package's shortcuts, the user's.
msi_shortcut() {
  local found
  for found in "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Harbovale Jobs.lnk" \
    "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs/"Harbovale Jobs.lnk"; do
    [ -f "$found" ] && { echo "$found"; return 0; }
  done
  return 1
}
no_shortcut() { ! msi_shortcut >/dev/null; }

# Every file and folder under the installed folder, relative to it, sorted.
installed_tree() { (cd "$(msi_installed)" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||' | sort); }

# watch_scheduler_exit: holds the running scheduler from outside, to read its exit code once
# it has ended (scheduler_exit_codes).
watch_scheduler_exit() {
  rm -f "$CASE/exit.codes"
  helper_in_background "$CASE/exit.ready" "$CASE/await-exit.out" \
    await-exit "$SCHEDULER_EXE" "$(windows_path "$CASE/exit.codes")"
}
scheduler_exit_codes() { wait_for 30 test -s "$CASE/exit.codes" && tr -d '\r' <"$CASE/exit.codes"; }
# The running schedulers: path, tab, parent program.
schedulers() { hv processes "$SCHEDULER_EXE"; }
no_scheduler() { ! schedulers >/dev/null; }
no_companion() { ! hv processes HarbovaleJobs.exe >/dev/null; }
installed_scheduler_runs() {
  [ "$(schedulers | cut -f1)" == "$MSI_FOLDER_WINDOWS\\$SCHEDULER_EXE" ]
}
run_value_is_installers() { run_value_is "\"$MSI_FOLDER_WINDOWS\\$SCHEDULER_EXE\""; }
no_run_value() { ! read_run_value >/dev/null; }

msi_road() {
  local version packages old new installed cmd job_time job_day store_line store_print caption
  version=$(msi_version) packages="$CASE/packages" installed=$(msi_installed)
  require "the packages build" bash "$here/../../scripts/package-msi.sh" --build "$BUILD" \
    --out "$packages" --version "$MSI_OLD_VERSION" >"$CASE/package.log" 2>&1 || return 1
  require "the packages build" bash "$here/../../scripts/package-msi.sh" --build "$BUILD" \
    --out "$packages" >>"$CASE/package.log" 2>&1 || return 1
  old="$packages/HarbovaleScheduler-$MSI_OLD_VERSION-x64.msi"
  new="$packages/HarbovaleScheduler-$version-x64.msi"
  local started=$SECONDS
  require "a fresh prefix" wine_env "$WINE" wineboot -i >"$CASE/wineboot.log" 2>&1 || return 1
  log "    (prefix made in $((SECONDS - started)) s)"

  log "  install ($MSI_OLD_VERSION)"
  msiexec /i "$(windows_path "$old")" /qn
  require "msiexec /i /qn ends with 0" equals "$?" 0 || return 1
  check "the folder holds the programs, the texts and an empty Backup Jobs" equals \
    "$(installed_tree | tr '\n' ' ')" \
    "Backup Jobs HarbovaleJobs.exe HarbovaleScheduler.exe INSTALL.txt README.md "
  check "INSTALL.txt is the Windows one" cmp "$installed/INSTALL.txt" "$here/../../packaging/INSTALL-windows.txt"
  check "README.md is the project's" cmp "$installed/README.md" "$here/../../README.md"
  check "the Run value is what the scheduler writes" run_value_is_installers
  check "Add/Remove Programs lists it" equals "$(arp_entries)" \
    "Harbovale Scheduler|$MSI_OLD_VERSION|Harbovale|$MSI_FOLDER_WINDOWS\\INSTALL.txt"
  check "the Start menu holds Harbovale Jobs" eval 'msi_shortcut >/dev/null'
  check "nothing is started by the installation" no_scheduler

  log "  log-on"
  # The backup application's installer puts a job there, due in a few seconds.
  job_time=$(date -u -d '+4 sec' +%T) job_day=$(date -u -d '+4 sec' +%F)
  cmd=$(counting_command "$CASE" demo)
  add_job "$installed" demo.hvj "do_schedule=1,days=1111111,time=$job_time,cmd=$cmd"
  # A standard user may not write the Run value at log-on: the scheduler must find exactly
  # its own data there.
  hv run-key-read-only >/dev/null
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w
  wine_env "$WINE" wineboot >"$CASE/logon.log" 2>&1
  check "the log-on starts the installed scheduler" wait_for 60 installed_scheduler_runs
  require "its hidden window exists" hidden_window_exists 60 || return 1
  check "it starts the due job once" wait_for 60 started_once "$CASE" demo
  store_line="$cmd=$(store_time_text "$job_day" "$job_time")"
  check "its store records the start" wait_for 10 store_has_line "$installed" "$store_line"
  check "no error box" no_error_reported
  hv run-key-writable >/dev/null

  log "  the Start menu shortcut"
  wine_env "$WINE" start /unix "$(msi_shortcut)" >"$CASE/shortcut.out" 2>&1
  caption=$(hv wait-window "Harbovale Jobs - " 30000)
  check "it opens the companion's window on the installed folder" equals "$caption" \
    "Harbovale Jobs - $MSI_FOLDER_WINDOWS"
  # Its window goes at once; under load Wine's process can outlive it by seconds, and a
  # program still running keeps its file through the upgrade and the removal.
  hv close-window HarbovaleJobsWindow >/dev/null
  check "closing its window ends it" wait_for 30 no_companion

  log "  upgrade to $version while the scheduler runs"
  store_print=$(fingerprint "$installed/qelvarn.dat")
  require "the running scheduler is held from outside" watch_scheduler_exit || return 1
  msiexec /i "$(windows_path "$new")" /qn
  require "msiexec /i /qn ends with 0" equals "$?" 0 || return 1
  check "the old scheduler ended with exit code 0" equals "$(scheduler_exit_codes)" 0
  check "the new one runs, started by the person's shell" equals "$(schedulers)" \
    "$MSI_FOLDER_WINDOWS\\$SCHEDULER_EXE	explorer.exe"
  check "Add/Remove Programs lists the new version alone" equals "$(arp_entries)" \
    "Harbovale Scheduler|$version|Harbovale|$MSI_FOLDER_WINDOWS\\INSTALL.txt"
  check "the store is kept" equals "$(fingerprint "$installed/qelvarn.dat")" "$store_print"
  check "the Run value is in place" run_value_is_installers
  check "the job is not started again" started_once "$CASE" demo

  log "  removal while the scheduler runs"
  require "the running scheduler is held from outside" watch_scheduler_exit || return 1
  msiexec /x "$(windows_path "$new")" /qn
  require "msiexec /x /qn ends with 0" equals "$?" 0 || return 1
  check "the scheduler ended with exit code 0" equals "$(scheduler_exit_codes)" 0
  check "no scheduler runs" no_scheduler
  check "no Run value" no_run_value
  check "the system's Run key stays, empty as it was" equals "$(hv run-value "$RUN_VALUE_NAME"; echo "$?")" 1
  check "no installed file is left: only the job and the store, which are not the package's" \
    equals "$(installed_tree | tr '\n' ' ')" "Backup Jobs Backup Jobs/demo.hvj qelvarn.dat "
  check "no shortcut" no_shortcut
  check "Add/Remove Programs no longer lists it" equals "$(arp_entries)" ""
}

case_installer_package_from_install_to_removal() {
  local -x WINEPREFIX="$CASE/prefix"
  # No desktop entries on the machine running the tests for the shortcuts made in the prefix.
  local -x WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
  local status=0
  msi_road || status=1
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w
  return $status
}

# A folder chosen at the first installation, an upgrade there while the scheduler runs, a
# removal made to fail after the close, and the removal: the scheduler runs after each as it
# did before, and everything stays in that folder. (A failed upgrade cannot be shown under
# Wine: its rollback removes the new product but does not bring back the older one, whose
# removal ran as an installation of its own.)
MSI_CHOSEN_WINDOWS='C:\Apps\Harbovale'
msi_chosen() { echo "$WINEPREFIX/drive_c/Apps/Harbovale"; }
chosen_tree() { (cd "$(msi_chosen)" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||' | sort); }
chosen_scheduler_runs() { [ "$(schedulers | cut -f1)" == "$MSI_CHOSEN_WINDOWS\\$SCHEDULER_EXE" ]; }
nothing_in_program_files() { [ ! -e "$WINEPREFIX/drive_c/Program Files/Harbovale" ]; }
# logged <n> <text>: the log of the n-th msiexec run holds the line (the last: $MSI_RUNS).
logged() { tr -d '\r\0' <"$CASE/msiexec-$1.log" | grep -qF -- "$2"; }

# failing_package <package> <copy>: a test-only copy whose last action, in the script after
# the close and the changes to the files, fails (cmd /c exit 1, deferred) when the property
# FAILATTHEEND is given.
failing_package() {
  cp "$1" "$2"
  msibuild "$2" -q "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('FailAtTheEnd', 1058, 'INSTALLFOLDER', '\"[System64Folder]cmd.exe\" /c exit 1')" &&
    msibuild "$2" -q "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('FailAtTheEnd', 'FAILATTHEEND', 6599)"
}

msi_chosen_folder_road() {
  local version packages old new folder store_print
  version=$(msi_version) packages="$CASE/packages"
  require "the packages build" bash "$here/../../scripts/package-msi.sh" --build "$BUILD" \
    --out "$packages" --version "$MSI_OLD_VERSION" >"$CASE/package.log" 2>&1 || return 1
  require "the packages build" bash "$here/../../scripts/package-msi.sh" --build "$BUILD" \
    --out "$packages" >>"$CASE/package.log" 2>&1 || return 1
  old="$packages/HarbovaleScheduler-$MSI_OLD_VERSION-x64.msi"
  new="$packages/failing.msi"
  require "a test-only package that can fail at its end" \
    failing_package "$packages/HarbovaleScheduler-$version-x64.msi" "$new" || return 1
  require "a fresh prefix" wine_env "$WINE" wineboot -i >"$CASE/wineboot.log" 2>&1 || return 1
  folder=$(msi_chosen)

  log "  install ($MSI_OLD_VERSION) into $MSI_CHOSEN_WINDOWS"
  msiexec /i "$(windows_path "$old")" /qn "INSTALLFOLDER=$MSI_CHOSEN_WINDOWS"
  require "msiexec /i /qn INSTALLFOLDER=... ends with 0" equals "$?" 0 || return 1
  check "the folder holds the programs, the texts and an empty Backup Jobs" equals \
    "$(chosen_tree | tr '\n' ' ')" "Backup Jobs HarbovaleJobs.exe HarbovaleScheduler.exe INSTALL.txt README.md "
  check "nothing under Program Files" nothing_in_program_files
  check "the Run value names the scheduler there" run_value_is "$MSI_CHOSEN_WINDOWS\\$SCHEDULER_EXE"
  add_idle_job "$folder"
  printf 'cmd /c earlier=12/11/2026 2:30:00 PM\r\n' >"$folder/qelvarn.dat"
  store_print=$(fingerprint "$folder/qelvarn.dat")
  # A log-on, as in the road above: the person's desktop and its shell, from which
  # start-again and the rollback start the scheduler.
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w
  wine_env "$WINE" wineboot >"$CASE/logon.log" 2>&1
  require "the log-on starts the scheduler there" wait_for 60 chosen_scheduler_runs || return 1
  require "its hidden window exists" hidden_window_exists 60 || return 1

  log "  upgrade to $version while the scheduler runs"
  require "the running scheduler is held from outside" watch_scheduler_exit || return 1
  msiexec /i "$(windows_path "$new")" /qn
  require "msiexec /i /qn ends with 0" equals "$?" 0 || return 1
  check "the installed folder was found again" logged "$MSI_RUNS" \
    "CloseScheduler: looking for $MSI_CHOSEN_WINDOWS\\$SCHEDULER_EXE"
  check "the old scheduler ended with exit code 0" equals "$(scheduler_exit_codes)" 0
  check "the new one runs there, started by the person's shell" equals "$(schedulers)" \
    "$MSI_CHOSEN_WINDOWS\\$SCHEDULER_EXE	explorer.exe"
  check "the programs, the job and the store stay in the folder" equals \
    "$(chosen_tree | tr '\n' ' ')" \
    "Backup Jobs Backup Jobs/idle.hvj HarbovaleJobs.exe HarbovaleScheduler.exe INSTALL.txt README.md qelvarn.dat "
  check "the store is kept" equals "$(fingerprint "$folder/qelvarn.dat")" "$store_print"
  check "nothing under Program Files" nothing_in_program_files
  check "the Run value names the scheduler there" run_value_is "$MSI_CHOSEN_WINDOWS\\$SCHEDULER_EXE"
  check "Add/Remove Programs lists the new version alone" equals "$(arp_entries | cut -d'|' -f1,2)" \
    "Harbovale Scheduler|$version"

  log "  a removal whose last action fails, while the scheduler runs"
  require "the running scheduler is held from outside" watch_scheduler_exit || return 1
  msiexec /x "$(windows_path "$new")" /qn FAILATTHEEND=1
  # Wine's msiexec ends with the failing action's error (1627, not Windows' 1603), of which
  # a Unix exit status keeps 8 bits.
  check "msiexec /x /qn fails" test "$?" -ne 0
  check "the close ended the scheduler with exit code 0" equals "$(scheduler_exit_codes)" 0
  check "the rollback started it again" logged "$MSI_RUNS" \
    "StartSchedulerOnRollback: started $MSI_CHOSEN_WINDOWS\\$SCHEDULER_EXE again"
  check "it runs afterwards, as it was found" wait_for 30 chosen_scheduler_runs
  check "the store is kept" equals "$(fingerprint "$folder/qelvarn.dat")" "$store_print"

  log "  removal while the scheduler runs"
  require "the running scheduler is held from outside" watch_scheduler_exit || return 1
  msiexec /x "$(windows_path "$new")" /qn
  require "msiexec /x /qn ends with 0" equals "$?" 0 || return 1
  check "the scheduler ended with exit code 0" equals "$(scheduler_exit_codes)" 0
  check "no scheduler runs" no_scheduler
  check "no Run value" no_run_value
  check "the folder keeps only the job and the store, which are not the package's" equals \
    "$(chosen_tree | tr '\n' ' ')" "Backup Jobs Backup Jobs/idle.hvj qelvarn.dat "
  check "nothing under Program Files" nothing_in_program_files
  check "Add/Remove Programs no longer lists it" equals "$(arp_entries)" ""
}

case_installer_package_in_a_chosen_folder_through_a_failed_removal() {
  local -x WINEPREFIX="$CASE/prefix"
  local -x WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
  local status=0
  msi_chosen_folder_road || status=1
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w
  return $status
}
