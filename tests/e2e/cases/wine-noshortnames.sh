# A user whose name the system's code page cannot write ("Ωmega" under code page 1252), on a
# volume that keeps no short names (HarbovaleSchedulerNoShortNames.exe): the ANSI calls
# cannot reach the user's copy by any name, so the scheduler reaches it by its full name
# through the wide calls: it lists the copy's job files, reads its store and saves there.

case_a_copy_without_short_names_is_reached_by_its_full_name() {
  local profile='C:\users\Ωmega' app="$CASE/Harbovale" counts="$CASE/counts" copy key
  key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
  CASE_LC_ALL=C.UTF-8
  require "the code page is 1252" equals "$(ansi_code_page)" 1252 || return 1
  copy="$WINEPREFIX/drive_c/users/Ωmega/AppData/Local/VirtualStore$app"
  mkdir -p "$WINEPREFIX/drive_c/users/Ωmega/AppData/Local"
  local_appdata() {
    wine_env "$WINE" reg add "$key" /v "Local AppData" /t REG_EXPAND_SZ /d "$1" /f \
      >"$CASE/reg.out" 2>&1
  }
  require "the profile is Ωmega's" local_appdata "$profile\\AppData\\Local" || return 1
  mkdir -p "$app"
  cp "$BUILD/HarbovaleSchedulerNoShortNames.exe" "$app/$SCHEDULER_EXE"
  add_copy_jobs "$app" "$copy" "$counts"
  seed_store "$copy"

  start_scheduler "$app" "@$WEDNESDAY 14:29:50"
  check_copy_starts "$app" "$copy" "$counts"
  check "the seeded line is kept" store_has_line "$copy" \
    "seed.cmd=$(store_time_text "$(day_before "$WEDNESDAY")" 14:30:00)"
  check "nothing is left beside the store" equals "$(ls "$copy" | grep -c '\.tmp$')" 0
  check "no error box" no_error_reported
  stop_scheduler "$app"
  local_appdata '%USERPROFILE%\AppData\Local'
  rm -rf "$WINEPREFIX/drive_c/users/Ωmega"
}
