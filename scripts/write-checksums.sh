#!/usr/bin/env bash
# Writes SHA256SUMS beside the release artefacts of a folder (build/release by default): the
# archives and packages it holds, by name, sorted; checked there with `sha256sum -c SHA256SUMS`.
#   scripts/write-checksums.sh [folder]
set -euo pipefail
cd "${1:-$(dirname "$0")/../build/release}"
shopt -s nullglob
artefacts=(*.zip *.tar.gz *.msi *.deb)
((${#artefacts[@]})) || { echo "no artefacts in $PWD" >&2; exit 1; }
printf '%s\n' "${artefacts[@]}" | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS.new
mv SHA256SUMS.new SHA256SUMS
