#!/usr/bin/env bash
# Builds both release archives into build/release/ (or the folder HARBOVALE_RELEASE_DIR names):
#   HarbovaleScheduler-<version>-win64.zip              the Windows programs, README, INSTALL
#   harbovale-scheduler-<version>-Linux-x86_64.tar.gz   the native programs, README, INSTALL
# and the packages beside them:
#   HarbovaleScheduler-<version>-x64.msi                the Windows Installer package
#   harbovale-scheduler_<version>_amd64.deb, _arm64.deb  the Debian packages (the arm64 one
#                                                       from the arm64 tree, when it is built)
#   SHA256SUMS                                          the checksums of all of them
# from the build trees of the presets "windows" and "native" (building what is missing
# there). The programs that go in are listed in CMakeLists.txt (HARBOVALE_RELEASE_PROGRAMS).
#
# The same commit gives the same bytes wherever and whenever it is built: the time in every
# artefact is SOURCE_DATE_EPOCH (the last commit's when unset); scripts/check-reproducible.sh
# builds twice and compares.
#
# Signing: given a PKCS#12 file (certificate and private key), the Windows programs, the
# installer's custom action and then the .msi are signed with Authenticode (osslsigncode):
#   HARBOVALE_SIGN_PKCS12=<file.pfx> HARBOVALE_SIGN_PASSWORD=<its password>
#   HARBOVALE_SIGN_TIMESTAMP_URL=<RFC 3161 time-stamp server>   (optional: the signature then
#                                                   stays valid after the certificate expires)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
source scripts/source-date-epoch.sh
umask 022
version=$(sed -n 's/^project(HarbovaleScheduler VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=${HARBOVALE_RELEASE_DIR:-build/release}
rm -rf "$out"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work=$(mktemp -d /tmp/hv-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

# sign <file>...: each signed in place, when a certificate is given.
sign() {
  local file
  local -a options=(-pkcs12 "$HARBOVALE_SIGN_PKCS12" -h sha256 -n "Harbovale Scheduler")
  [ -z "${HARBOVALE_SIGN_TIMESTAMP_URL:-}" ] || options+=(-ts "$HARBOVALE_SIGN_TIMESTAMP_URL")
  for file; do
    # The password through a pipe, never on a command line that others can read.
    osslsigncode sign "${options[@]}" -readpass <(printf '%s' "$HARBOVALE_SIGN_PASSWORD") \
      -in "$file" -out "$file.signed" >"$work/sign.log" 2>&1 ||
      { cat "$work/sign.log" >&2; echo "signing $file failed" >&2; return 1; }
    mv "$file.signed" "$file"
  done
}
signing=""
if [ -n "${HARBOVALE_SIGN_PKCS12:-}" ]; then
  [ -f "$HARBOVALE_SIGN_PKCS12" ] || { echo "HARBOVALE_SIGN_PKCS12: no file $HARBOVALE_SIGN_PKCS12" >&2; exit 2; }
  [ -n "${HARBOVALE_SIGN_PASSWORD+set}" ] || { echo "HARBOVALE_SIGN_PASSWORD is not set" >&2; exit 2; }
  signing=yes
else
  echo "Nothing signed: HARBOVALE_SIGN_PKCS12 and HARBOVALE_SIGN_PASSWORD are not set"
fi

# The files of each archive, installed from the build trees and stripped.
for preset in native windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target release_programs -j "$(nproc)"
done
linux_top="harbovale-scheduler-$version-Linux-x86_64"
cmake --install build/native --component release --prefix "$work/linux" --strip >/dev/null
cmake --install build/windows --component release --prefix "$work/windows" --strip >/dev/null
x86_64-w64-mingw32-strip -o "$work/HarbovaleSetupAction.dll" build/windows/HarbovaleSetupAction.dll

if [ -n "$signing" ]; then
  sign "$work/windows/"*.exe "$work/HarbovaleSetupAction.dll"
fi
python3 scripts/make-archive.py "$out/HarbovaleScheduler-$version-win64.zip" "$work/windows"
bash scripts/package-msi.sh --build build/windows --stage "$work/windows" \
  --setup-action "$work/HarbovaleSetupAction.dll" --out "$out" >/dev/null
if [ -n "$signing" ]; then
  sign "$out/HarbovaleScheduler-$version-x64.msi"
  echo "Signed the Windows programs, the custom action and the .msi"
fi
python3 scripts/make-archive.py "$out/$linux_top.tar.gz" "$work/linux" "$linux_top/"
bash scripts/package-deb.sh "$out"
bash scripts/write-checksums.sh "$out"
ls -l "$out"
