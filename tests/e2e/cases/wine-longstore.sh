# The ANSI file calls take paths of up to 259 characters. A store whose path is 255 long,
# the longest whose ".tmp" beside it they take, is saved: here the user's copy of the
# program's folder holds it (its path is longer than the folder's, so the job files stay
# within reach).

case_a_store_path_of_255_characters_saves() {
  local app copy base padding store
  base="C:\\users\\$(id -un)\\AppData\\Local\\VirtualStore${CASE//\//\\}\\"
  padding=$((255 - ${#base} - 12))  # "\qelvarn.dat"
  app="$CASE/$(printf 'p%.0s' $(seq 1 "$padding"))"
  copy="$(own_virtual_store)$app"
  store="${base}$(basename "$app")\\qelvarn.dat"
  require "the store's path is 255 characters long" equals "${#store}" 255 || return 1
  rm -rf "$(own_virtual_store)$CASE"
  new_copy "$app"
  add_marker "$app" 14:30:00
  # "Z:" before it, "\Backup Jobs\marker.hvj" after it
  require "the job file's path is within reach" test $((2 + ${#app} + 23)) -le 259 || return 1
  seed_store "$copy"

  start_scheduler "$app" "@$WEDNESDAY 14:29:57"
  check "the marker job starts" wait_marker "$app" 60
  check "no error box" no_error_reported
  check "the store in the copy holds its start" wait_for 10 store_has_line "$copy" \
    "$(counting_command "$app" marker)=$(store_time_text "$WEDNESDAY" 14:30:00)"
  check "the seeded line is kept" store_has_line "$copy" \
    "seed.cmd=$(store_time_text "$(day_before "$WEDNESDAY")" 14:30:00)"
  check "nothing is left beside it" equals "$(ls "$copy" | grep -vcx qelvarn.dat)" 0
  check "it keeps running" scheduler_running "$app"
  stop_scheduler "$app"
  rm -rf "$(own_virtual_store)$CASE"
}
