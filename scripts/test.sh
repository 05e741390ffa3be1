#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test: the native unit tests,
# again under the address and undefined-behaviour sanitizers, a bounded fuzzing run, the
# date-time round trip under real locales, the Windows unit tests under Wine, the end-to-end
# tests of the real program on both platforms, and the unit tests built for arm64 and run
# under qemu-user (another processor: the scalar twins of the SSE2 searches run there; that
# build runs in the background on what the other stages leave of the processors). Warnings
# are errors here.
#
#   bash scripts/test.sh                 every stage, in order (what CI runs)
#   bash scripts/test.sh unit wine       only those stages (still in the order below)
#
# Stages: unit asan fuzz wine locale e2e e2e-asan e2e-wine package arm64 reproducible. Each is
# a ctest run over one label of one build; `ctest --preset <build> -L <label> -R <name>` reruns
# a single test. The three end-to-end stages and package run side by side (their output
# follows, a stage at a time, and stays in build/stage-logs/); package builds the release
# archives and the packages and checks them (tests/package/check.sh), signed ones too, all but
# the arm64 package, which the stage arm64 builds and checks once its tree is done. The last stage,
# reproducible, compares them with a second build of the same source made in the background
# elsewhere (scripts/check-reproducible.sh). Each stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
all_stages=(unit asan fuzz wine locale e2e e2e-asan e2e-wine package arm64 reproducible)
stages=("$@")
((${#stages[@]})) || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  [[ " ${all_stages[*]} " == *" $stage "* ]] || { echo "unknown stage '$stage' (stages: ${all_stages[*]})" >&2; exit 2; }
done
wanted() { [[ " ${stages[*]} " == *" $1 "* ]]; }
wanted_any() { local s; for s in "$@"; do wanted "$s" && return 0; done; return 1; }

bash scripts/install-deps.sh
jobs=$(nproc)
step() { printf '\n== %s\n' "$*"; }
build() {  # build <preset>: configures (once) and builds it
  local begun=$SECONDS
  step "Building the $1 build"
  cmake --preset "$1" -DHARBOVALE_WERROR=ON >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  echo "-- the $1 build took $((SECONDS - begun)) s"
}
export WINEPREFIX="$PWD/build/windows/wineprefix"

# The arm64 build takes only what the other stages leave of the processors (the end-to-end
# cases mostly wait on ticks and on Wine): it runs in the background from the start, scheduled
# only when a processor would otherwise idle (SCHED_IDLE), in a process group of its own that
# ends with this script; its stage, near the end, waits for it.
# The second build of the release, for the stage reproducible, runs the same way beside it.
arm64_build="" rebuild=""
trap '[ -z "$arm64_build" ] || kill -- "-$arm64_build" 2>/dev/null
  [ -z "$rebuild" ] || kill -- "-$rebuild" 2>/dev/null || true' EXIT
idle() { chrt --idle -p 0 "$BASHPID" >/dev/null || true; "$@"; }
mkdir -p build
set -m
if wanted arm64; then
  (idle build arm64) >build/arm64-build.log 2>&1 &
  arm64_build=$!
fi
if wanted reproducible; then
  # The Windows programs, the .msi, the zip, the tar.gz and the amd64 package; the arm64 one
  # only in scripts/check-reproducible.sh, which compares everything.
  (begun=$SECONDS; HARBOVALE_DEB_ARCHS=amd64 idle bash scripts/check-reproducible.sh rebuild build/rebuilt &&
    echo "-- the second build took $((SECONDS - begun)) s") >build/rebuild.log 2>&1 &
  rebuild=$!
fi
set +m

wanted_any unit locale e2e arm64 package && build native
wanted_any wine locale e2e-wine package && build windows
wanted_any asan fuzz e2e-asan && build asan

# Each stage, as a function of its name. A stage runs as the left side of `||` (see run_stage),
# where `set -e` does not hold: its commands are joined with && instead.
stage_unit() { ctest --preset native -L unit -j "$jobs"; }
stage_asan() { ctest --preset asan -L unit -j "$jobs"; }
stage_fuzz() { ctest --preset asan -L fuzz -j 2; }
# The native round trip beside Wine's, which takes the longer and mostly waits on Wine.
stage_locale() {
  mkdir -p build/stage-logs
  ctest --preset native -L locale >build/stage-logs/locale-posix.log 2>&1 &
  local posix=$! native=0 wine=0
  ctest --preset windows -L locale || wine=$?
  wait "$posix" || native=$?
  cat build/stage-logs/locale-posix.log
  ((native == 0 && wine == 0))
}
stage_wine() {
  # The application-shell tests create windows: Wine needs a display from its first process on.
  # A Windows process now and then fails to start under Wine at all (no output, in a few
  # hundredths of a second): a failed test runs once more before it counts.
  xvfb-run -a ctest --preset windows -L unit -j "$jobs" --repeat until-pass:2
}
stage_e2e() { ctest --preset native -L e2e; }
stage_e2e_asan() { ctest --preset asan -L e2e; }
# Its two groups side by side; a case whose program Wine failed to start (see stage_wine)
# runs once more before it counts.
stage_e2e_wine() { ctest --preset windows -L e2e -j 2 --repeat until-pass:2; }
stage_arm64() {
  local built=0
  wait "$arm64_build" || built=$?
  arm64_build=""
  cat build/arm64-build.log
  ((built == 0)) || { echo "the arm64 build failed" >&2; return 1; }
  ctest --preset arm64 -L unit -j "$jobs" &&
    HARBOVALE_DEB_ARCHS=arm64 bash scripts/package-deb.sh build/release &&
    HARBOVALE_DEB_ARCHS=arm64 bash tests/package/check-deb.sh build/release &&
    bash scripts/write-checksums.sh build/release
}
stage_reproducible() {
  local built=0
  if ! wanted package; then HARBOVALE_DEB_ARCHS=amd64 bash scripts/package.sh >/dev/null || return 1; fi
  wait "$rebuild" || built=$?
  rebuild=""
  cat build/rebuild.log
  ((built == 0)) || { echo "the second build failed" >&2; return 1; }
  bash scripts/check-reproducible.sh compare build/release build/rebuilt
}
# Every package but the arm64 one, which waits for its build tree (the arm64 stage makes
# and checks it): this stage runs beside the end-to-end ones, long before that tree is done.
# The signed release (its own package build, Wine prefix and installation) is checked beside.
stage_package() {
  HARBOVALE_DEB_ARCHS=amd64 bash scripts/package.sh || return 1
  bash tests/package/check-signing.sh build/release >build/stage-logs/package-signing.log 2>&1 &
  local signing=$! checked=0 signed=0
  HARBOVALE_DEB_ARCHS=amd64 bash tests/package/check.sh build/release || checked=$?
  wait "$signing" || signed=$?
  cat build/stage-logs/package-signing.log
  ((checked == 0 && signed == 0))
}
declare -A titles=(
  [unit]="Native unit tests"
  [asan]="Native unit tests under the sanitizers"
  [fuzz]="Fuzzing property strings, date-time text and files of lines (half a minute each)"
  [locale]="Date-time text under real POSIX locales and under Wine's"
  [wine]="Windows unit tests under Wine"
  [e2e]="End-to-end: the native program"
  [e2e-asan]="End-to-end: the native program under the sanitizers"
  [e2e-wine]="End-to-end: the Windows program under Wine"
  [arm64]="Unit tests built for arm64, under qemu-user; the arm64 companion's JSON against the native one; the arm64 Debian package"
  [package]="Release archives and packages: built, checked for exactly their files, their programs started and hardened; the .msi and the .deb installed, used, upgraded and removed; signed with a throwaway certificate, verified, installed"
  [reproducible]="The release built again in another folder, later, under another umask, time zone and locale: the zip, the tar.gz, the .msi and the amd64 package the same, byte for byte"
)
run_stage() {  # run_stage <stage>: its title, its tests, and how long it took
  local begun=$SECONDS
  step "${titles[$1]}"
  "stage_${1//-/_}" || { echo "stage $1 failed after $((SECONDS - begun)) s" >&2; return 1; }
  echo "-- stage $1 passed in $((SECONDS - begun)) s"
}
# side_by_side <stage>...: the wanted ones at once, each into a log of its own, printed
# whole, in order, once it has ended. For stages that mostly wait: the end-to-end cases wait
# on the scheduler's ticks and on Wine, the packages' cases on apt and on Wine's installer,
# and side by side they take little longer than the longest of them.
side_by_side() {
  local stage failed=0
  local -a running=() pids=()
  mkdir -p build/stage-logs
  for stage in "$@"; do
    wanted "$stage" || continue
    run_stage "$stage" >"build/stage-logs/$stage.log" 2>&1 &
    running+=("$stage") pids+=($!)
  done
  for i in "${!running[@]}"; do
    wait "${pids[$i]}" || failed=1
    cat "build/stage-logs/${running[$i]}.log"
  done
  return "$failed"
}

for stage in unit asan fuzz wine locale; do
  if wanted "$stage"; then run_stage "$stage"; fi
done
side_by_side e2e e2e-asan e2e-wine package
if wanted arm64; then run_stage arm64; fi
if wanted reproducible; then run_stage reproducible; fi

step "Stages ${stages[*]} passed in $((SECONDS - started)) s"
