// Folder search on POSIX, in the shape FindFirstFileA / FindNextFileA give it:
// - The pattern "<folder>/<prefix>*" lists <folder> with opendir/readdir and keeps the names
//   that begin with <prefix>, compared byte for byte (the file system tells letter case
//   apart). A pattern without a '/' lists the current folder; one without a final '*'
//   keeps only the name equal to its last part. Entries come in readdir order, "." and ".."
//   included.
// - Attributes: 0x10 (directory) for folders, 0x20 (archive) for regular files, 0x2 (hidden)
//   for names that begin with '.' other than "." and "..", 0x1 (read-only) when the owner
//   may not write. Nothing maps to 0x4 (system).
// - Status follows symbolic links (stat); a dangling link is reported with its own status.
//   The entry's own status (lstat) gives its identity, mode, owner and group.
//   An entry that vanishes between readdir and stat is left out.
// - Searched again with the names an earlier search yielded, under the folder version it
//   had then (its status: device, inode, size, modification and change times): while the
//   folder has that version, the names alone are looked at again, in their order.
// - A folder that opendir cannot open gives no entries; a readdir that fails afterwards, or a
//   status that cannot be had for another reason than the entry being gone, raises "Cannot
//   list folder <folder>: readdir failed: <reason>" ("stat failed: ..." for the status).
// - Size: the file's size split into 32-bit halves; 0 for folders.
// - Times (UTC, 100 ns ticks since 1601-01-01): creation = birth time where the file
//   system reports one (statx), else the status change time; last access = access time;
//   last write = modification time. Moments before 1601 read as 0.

#include "platform/FolderSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/Exception.h"
#include "platform/FileTime.h"
#include "platform/posix/FileCalls.h"

namespace platform {

namespace {

constexpr FolderSearchCalls kRealFolderSearchCalls{::opendir, ::readdir, ::closedir
#ifdef STATX_BTIME
                                                    ,
                                                    ::statx
#endif
};
FolderSearchCalls folderSearchCalls = kRealFolderSearchCalls;

std::uint64_t Ticks(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t since1601 = seconds + kSecondsFrom1601To1970;
  if (since1601 < 0) return 0;
  return static_cast<std::uint64_t>(since1601) * std::uint64_t{kFileTimeTicksPerSecond} +
         static_cast<std::uint64_t>(nanoseconds / 100);
}

struct Status {
  bool isFolder = false, isRegular = false, ownerMayWrite = false;
  std::uint64_t size = 0;
  std::uint64_t creation = 0, access = 0, write = 0;
  // The entry's own status, not followed: its identity unless it is a link.
  bool identityKnown = false;
  FileIdentity identity;
  std::uint32_t mode = 0, owner = 0, group = 0;
};

// What identifies the version of the file (or folder) whose own status is `st`.
FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint64_t>(st.st_size),
                      Ticks(st.st_mtim.tv_sec, st.st_mtim.tv_nsec),
                      Ticks(st.st_ctim.tv_sec, st.st_ctim.tv_nsec)};
}

#ifdef STATX_BTIME
FileIdentity IdentityOf(const struct statx& sx) {
  return FileIdentity{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino, sx.stx_size,
                      Ticks(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec),
                      Ticks(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec)};
}
#endif

void TakeStat(const struct stat& st, Status& status) {
  status.isFolder = S_ISDIR(st.st_mode);
  status.isRegular = S_ISREG(st.st_mode);
  status.ownerMayWrite = (st.st_mode & S_IWUSR) != 0;
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.creation = Ticks(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  status.access = Ticks(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  status.write = Ticks(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

void TakeOwnStat(const struct stat& st, Status& status) {
  status.mode = st.st_mode;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  status.identityKnown = !S_ISLNK(st.st_mode);
  status.identity = IdentityOf(st);
}

bool StatusFromStat(int folder, const char* name, Status& status) {
  struct stat own {};
  if (fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
  TakeStat(own, status);
  TakeOwnStat(own, status);
  struct stat target {};
  // A link is reported with what it leads to; a dangling one with its own status.
  if (S_ISLNK(own.st_mode) && fstatat(folder, name, &target, 0) == 0) TakeStat(target, status);
  return true;
}

#ifdef STATX_BTIME
void TakeStatx(const struct statx& sx, Status& status) {
  status.isFolder = S_ISDIR(sx.stx_mode);
  status.isRegular = S_ISREG(sx.stx_mode);
  status.ownerMayWrite = (sx.stx_mode & S_IWUSR) != 0;
  status.size = sx.stx_size;
  const auto& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
  status.creation = Ticks(born.tv_sec, born.tv_nsec);
  status.access = Ticks(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  status.write = Ticks(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
}
#endif

// The status of the entry `name` of the open folder `folder`: one call for all but links,
// whose own status gives the identity and whose target the rest. Asked relative to the
// folder, so that the system need not walk the folder's path again for every entry.
bool StatusOf(int folder, const char* name, Status& status) {
#ifdef STATX_BTIME
  const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  struct statx sx {};
  if (folderSearchCalls.statx(folder, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask,
                              &sx) != 0)
    return errno == ENOSYS && StatusFromStat(folder, name, status);
  TakeStatx(sx, status);
  status.mode = sx.stx_mode;
  status.owner = sx.stx_uid;
  status.group = sx.stx_gid;
  status.identityKnown = !S_ISLNK(sx.stx_mode);
  status.identity = IdentityOf(sx);
  // A link is reported with what it leads to; a dangling one with its own status.
  if (S_ISLNK(sx.stx_mode) &&
      folderSearchCalls.statx(folder, name, AT_STATX_SYNC_AS_STAT, mask, &sx) == 0)
    TakeStatx(sx, status);
  return true;
#else
  return StatusFromStat(folder, name, status);
#endif
}

void Fill(FolderEntry& entry, std::string_view name, const Status& status) {
  entry.name.assign(name);
  entry.attributes = 0;
  if (status.isFolder) entry.attributes |= kAttributeDirectory;
  if (status.isRegular) entry.attributes |= kAttributeArchive;
  if (name[0] == '.' && name != "." && name != "..") entry.attributes |= kAttributeHidden;
  if (!status.ownerMayWrite) entry.attributes |= kAttributeReadOnly;
  const std::uint64_t size = status.isFolder ? 0 : status.size;
  entry.sizeHigh = static_cast<std::uint32_t>(size >> 32);
  entry.sizeLow = static_cast<std::uint32_t>(size);
  entry.creationTime = status.creation;
  entry.lastAccessTime = status.access;
  entry.lastWriteTime = status.write;
  entry.identityKnown = status.identityKnown;
  entry.identity = status.identity;
  entry.mode = status.mode;
  entry.owner = status.owner;
  entry.group = status.group;
}

// The version of the open folder `folder` (FolderSearch::FolderVersion); nothing where its
// status cannot be had.
std::optional<FileIdentity> VersionOf(int folder) {
#ifdef STATX_BTIME
  struct statx sx {};
  if (folderSearchCalls.statx(folder, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS,
                              &sx) != 0)
    return std::nullopt;
  return IdentityOf(sx);
#else
  struct stat st {};
  if (fstat(folder, &st) != 0) return std::nullopt;
  return IdentityOf(st);
#endif
}

}  // namespace

FolderSearchCalls& SystemFolderSearchCalls() { return folderSearchCalls; }
const FolderSearchCalls& RealFolderSearchCalls() { return kRealFolderSearchCalls; }

struct FolderSearch::State {
  DIR* dir = nullptr;
  std::string folder;  // ends with '/', or empty for the current folder
  std::string prefix;
  bool wholeName = false;  // no final '*': the name must equal `prefix`
  std::optional<FileIdentity> version;
  // The names an earlier search yielded, yielded again in place of reading the folder.
  const std::vector<std::string>* known = nullptr;
  std::size_t nextKnown = 0;
};

FolderSearch::FolderSearch(const std::string& pattern) : state_(std::make_unique<State>()) {
  const std::size_t slash = pattern.rfind('/');
  state_->folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  state_->prefix = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (!state_->prefix.empty() && state_->prefix.back() == '*') {
    state_->prefix.pop_back();
  } else {
    state_->wholeName = true;
  }
  state_->dir = folderSearchCalls.opendir(state_->folder.empty() ? "." : state_->folder.c_str());
  if (state_->dir != nullptr) state_->version = VersionOf(dirfd(state_->dir));
}

FolderSearch::FolderSearch(const std::string& pattern, const FileIdentity& version,
                           const std::vector<std::string>& names)
    : FolderSearch(pattern) {
  if (state_->version == version) state_->known = &names;
}

const std::optional<FileIdentity>& FolderSearch::FolderVersion() const { return state_->version; }

bool FolderSearch::ReadsFolder() const { return state_->known == nullptr; }

FolderSearch::~FolderSearch() {
  if (state_->dir != nullptr) folderSearchCalls.closedir(state_->dir);
}

bool FolderSearch::Next(FolderEntry& entry) {
  if (state_->dir == nullptr) return false;
  // A failure ends the search.
  const auto fail = [&](const char* call) {
    const int error = errno;
    folderSearchCalls.closedir(state_->dir);
    state_->dir = nullptr;
    throw Exception("Cannot list folder " + (state_->folder.empty() ? "." : state_->folder) +
                    ": " + call + " failed: " + std::strerror(error));
  };
  Status status;
  // Whether the entry named `name` is still there, its status then in `status`.
  const auto look = [&](const char* name) {
    if (StatusOf(dirfd(state_->dir), name, status)) return true;
    // Gone since it was named: as if it had not been there.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    // Any other failure would pass a shorter list for the folder, as a failing readdir would.
    fail("stat");
    return false;
  };
  if (state_->known != nullptr) {
    while (state_->nextKnown < state_->known->size()) {
      const std::string& name = (*state_->known)[state_->nextKnown++];
      if (!look(name.c_str())) continue;
      Fill(entry, name, status);
      return true;
    }
    folderSearchCalls.closedir(state_->dir);
    state_->dir = nullptr;
    return false;
  }
  // readdir tells its end from its failure only by errno.
  for (;;) {
    errno = 0;
    const dirent* d = folderSearchCalls.readdir(state_->dir);
    if (d == nullptr) break;
    const std::string_view name = d->d_name;
    if (state_->wholeName ? name != state_->prefix : !name.starts_with(state_->prefix)) continue;
    if (!look(d->d_name)) continue;
    Fill(entry, name, status);
    return true;
  }
  if (errno != 0) fail("readdir");
  folderSearchCalls.closedir(state_->dir);
  state_->dir = nullptr;
  return false;
}

std::optional<FileIdentity> FolderIdentity(const std::string& folder) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace platform
