#!/usr/bin/env bash
# Checks that the README's map of the folders ("## Map of the folders": one indented line per
# folder, its path ending in '/') is current: every folder it names exists, and it names
# every top-level folder of the repository (build trees and .git aside).
#   tests/package/check-texts.sh
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
failed=0
mapped=$(sed -n '/^## Map of the folders/,/^## /{s|^    \([^ ]*/\) .*|\1|p}' "$root/README.md")
[ -n "$mapped" ] || { echo "README.md: no map of the folders" >&2; exit 1; }
for folder in $mapped; do
  [ -d "$root/$folder" ] || { echo "README.md's map names $folder, which does not exist" >&2; failed=1; }
done
for folder in $(cd "$root" && find . -mindepth 1 -maxdepth 1 -type d ! -name .git ! -name build -printf '%P/\n'); do
  grep -qxF "$folder" <<<"$mapped" || { echo "README.md's map leaves out $folder" >&2; failed=1; }
done
((failed == 0)) && echo "texts: README.md's map of the folders is current"
exit $failed
