#!/usr/bin/env bash
# Checks Authenticode signing: scripts/package.sh, given a throwaway certificate, signs the
# .msi, the programs in it and in the zip, and the installer's custom action, each signature
# verified with osslsigncode against that certificate; the signed package installs and its
# programs run under Wine. The unsigned release beside it (build/release) carries no signature.
#   tests/package/check-signing.sh [folder of the unsigned release, build/release]
# Needs the build trees build/native and build/windows (hvtest.exe). PACKAGE_KEEP=1 keeps the
# scratch folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
RELEASE="$(cd "${1:-$root/build/release}" && pwd)"
version=$(sed -n 's/^project(HarbovaleScheduler VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
WORK="$(mktemp -d /tmp/hv-package-signing.XXXXXX)"
SIGNED="$WORK/signed"
BUILD="$root/build/windows"
started=$SECONDS
source "$root/tests/e2e/lib/common.sh"
source "$root/tests/e2e/lib/jobs.sh"
source "$root/tests/e2e/lib/wine.sh"

# verified <file>: an Authenticode signature made with the throwaway certificate.
verified() {
  osslsigncode verify -CAfile "$WORK/cert.pem" -in "$1" >>"$CASE/verify.txt" 2>&1
}
unsigned() { ! osslsigncode verify -in "$1" >>"$CASE/verify.txt" 2>&1; }

case_signed_release_every_windows_file_verified() {
  local msi="$SIGNED/HarbovaleScheduler-$version-x64.msi" name
  check "the package says what it signed" grep -q "^Signed the Windows programs" "$WORK/package.log"
  check "the .msi's signature (see verify.txt)" verified "$msi" || return 1
  msiextract -C "$CASE/msi" "$msi" >/dev/null
  for name in HarbovaleScheduler.exe HarbovaleJobs.exe; do
    check "$name taken out of the .msi" verified "$CASE/msi/Harbovale/$name"
  done
  msiinfo extract "$msi" Binary.SetupAction >"$CASE/HarbovaleSetupAction.dll"
  check "the custom action taken out of the .msi" verified "$CASE/HarbovaleSetupAction.dll"
  mkdir -p "$CASE/zip" && (cd "$CASE/zip" && cmake -E tar xf "$SIGNED/HarbovaleScheduler-$version-win64.zip")
  for name in HarbovaleScheduler.exe HarbovaleJobs.exe; do
    check "$name of the zip" verified "$CASE/zip/$name"
  done
  check "the signed release's checksums hold" eval '(cd "$SIGNED" && sha256sum --quiet -c SHA256SUMS)'
}

case_unsigned_release_carries_no_signature() {
  check "its .msi" unsigned "$RELEASE/HarbovaleScheduler-$version-x64.msi"
  msiextract -C "$CASE/msi" "$RELEASE/HarbovaleScheduler-$version-x64.msi" >/dev/null
  check "its scheduler" unsigned "$CASE/msi/Harbovale/HarbovaleScheduler.exe"
}

case_signed_package_installs_and_runs_under_wine() {
  local msi="$SIGNED/HarbovaleScheduler-$version-x64.msi"
  local installed="$WINEPREFIX/drive_c/Program Files/Harbovale"
  wine_env "$WINE" msiexec /i "$(windows_path "$msi")" /qn >"$CASE/install.out" 2>&1
  require "msiexec /i /qn ends with 0" equals "$?" 0 || return 1
  check "the installed scheduler is the signed one" verified "$installed/$SCHEDULER_EXE"
  check "the installed companion runs" equals \
    "$(wine_env "$WINE" "$installed/HarbovaleJobs.exe" --version 2>/dev/null | tr -d '\r' | grep -o "$version")" \
    "$version"
  add_idle_job "$installed"
  start_scheduler "$installed"
  check "the installed scheduler runs: its hidden window exists" hidden_window_exists 60
  check "no error box" no_error_reported
  stop_scheduler "$installed"
  wine_env "$WINE" msiexec /x "$(windows_path "$msi")" /qn >"$CASE/remove.out" 2>&1
  check "msiexec /x /qn ends with 0" equals "$?" 0
}

# A throwaway certificate for code signing, and the release signed with it.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Harbovale test signing" \
  -addext extendedKeyUsage=codeSigning -keyout "$WORK/key.pem" -out "$WORK/cert.pem" 2>"$WORK/openssl.log" &&
  openssl pkcs12 -export -inkey "$WORK/key.pem" -in "$WORK/cert.pem" -out "$WORK/cert.pfx" \
    -passout pass:throwaway 2>>"$WORK/openssl.log" ||
  { cat "$WORK/openssl.log"; echo "package, signing: 0 passed, 1 failed"; exit 1; }
HARBOVALE_RELEASE_DIR="$SIGNED" HARBOVALE_SIGN_PKCS12="$WORK/cert.pfx" HARBOVALE_SIGN_PASSWORD=throwaway \
  HARBOVALE_DEB_ARCHS=amd64 bash "$root/scripts/package.sh" >"$WORK/package.log" 2>&1 ||
  { cat "$WORK/package.log"; echo "package, signing: the signed release did not build"; exit 1; }

trap 'platform_stop' EXIT
platform_start || { echo "package, signing: 0 passed, 1 failed"; exit 1; }
mapfile -t cases < <(list_cases)
run_cases "$WORK/cases" "${cases[@]}"
platform_stop
trap - EXIT
status=0
summary "package, signing" || status=1
echo "signing checked in $((SECONDS - started)) s" >&2
if ((status == 0)) && [ -z "${PACKAGE_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK" >&2; fi
exit $status
