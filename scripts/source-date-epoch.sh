# Sourced by the packaging scripts: the time that goes into every artefact, SOURCE_DATE_EPOCH
# (seconds since 1970), as reproducible builds use it. Kept when set; otherwise the last
# commit's time, or, outside a git checkout, the time of the Debian changelog's top entry.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$(dirname "${BASH_SOURCE[0]}")/.." log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$(dirname "${BASH_SOURCE[0]}")/../packaging/debian/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH
