#pragma once
// Walking the entries of a folder in the order the file system gives them
// (FindFirstFileA / FindNextFileA / FindClose on Windows, readdir and stat on POSIX).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeSystem = 0x4;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;

// What tells one version of a file from every other without opening it: a file written,
// replaced, renamed over, or given another owner or mode since has another identity. Each
// time is that of the latest such change at the file system's own resolution, so two
// changes within one step of it may leave the identity as it was (a reader that keeps what it
// read goes by JobFileCache's rule for such recent files). File times as below.
// POSIX: device, inode, size, modification and status change times of the entry itself
// (a link's own, not followed). Windows: the volume's serial number, the file ID, size,
// last-write and change times, from the folder's listing.
struct FileIdentity {
  std::uint64_t volume = 0, fileId = 0, size = 0;
  std::uint64_t writeTime = 0, changeTime = 0;
  bool operator==(const FileIdentity&) const = default;
};

// One entry as the search reports it. File times are UTC, 100 ns ticks since 1601-01-01.
struct FolderEntry {
  std::string name;
  std::uint32_t attributes = 0;
  std::uint64_t creationTime = 0, lastAccessTime = 0, lastWriteTime = 0;
  std::uint32_t sizeHigh = 0, sizeLow = 0;
  // The entry's identity, where the search could tell it: never for a link (POSIX) or a
  // reparse point (Windows), whose target may change while the entry itself does not.
  bool identityKnown = false;
  FileIdentity identity;
  // POSIX: the entry's own mode, owner and group (its status, not followed), from which the
  // rule on who may write it judges an entry that is not opened again. 0 on Windows.
  std::uint32_t mode = 0, owner = 0, group = 0;
};

// Whether what was found under `identity` at `now` (a file time) can be trusted to stay so
// while the identity does: both its times are older than `now` by more than the resolution of
// the file system that dated them and the lag of the system's coarse clock by which file
// systems date files, so that a second change within one step of that clock could not leave
// the identity as it was. Times in whole seconds may come from a file system that counts
// seconds, or two (FAT): 2 s. Times with a fraction of a second come from one that counts finer
// (NTFS in 100 ns, ext4 in nanoseconds of a clock that moves a few ms at a time): 50 ms. (A file
// system that counts finer dates a file on a whole second once in a great many writes; what
// was found under it is merely looked at once more.)
bool SettledBy(const FileIdentity& identity, std::uint64_t now);

class FolderSearch {
 public:
  // `pattern` is a folder path followed by "*" (anything before the "*" after the last
  // separator is a name prefix). A pattern that cannot be searched (a missing folder, one
  // that cannot be opened, nothing matches) yields no entries.
  explicit FolderSearch(const std::string& pattern);
  // The same search made again, knowing the names that an earlier search of `pattern` yielded
  // while its folder had the version `version` (FolderVersion). POSIX: every name added to a
  // folder, removed from it or renamed in it gives the folder another version, so while the
  // folder still has that version the search yields those names alone, in their order, each
  // looked at again (one gone meanwhile is left out), without reading the folder; otherwise it
  // reads the folder as the search above does. Windows: the listing itself carries each
  // entry's status, and the folder is always read. `names` must outlive the search.
  FolderSearch(const std::string& pattern, const FileIdentity& version,
               const std::vector<std::string>& names);
  ~FolderSearch();
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;

  // The next entry, "." and ".." included where the platform reports them; false at the end.
  // A search that fails once it was open (readdir failing, or the status of an entry that
  // is still there; FindNextFileA failing with anything but ERROR_NO_MORE_FILES) raises
  // Exception "Cannot list folder <folder>: <call> failed: <reason>": ending there as at the
  // end would pass a shorter list for the folder.
  bool Next(FolderEntry& entry);

  // The version of the searched folder as the search opened it, before reading any entry: its
  // identity, size, last-write and change times. Nothing on Windows, and nothing when the
  // folder could not be opened.
  const std::optional<FileIdentity>& FolderVersion() const;
  // Whether the search reads the folder, rather than yielding the names it was given.
  bool ReadsFolder() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The identity of the folder `folder` itself (through a link, as a search of it goes): its
// volume and file ID alone, which stay while files come and go in it, and change when another
// folder takes its place. Nothing when it cannot be looked at.
std::optional<FileIdentity> FolderIdentity(const std::string& folder);

}  // namespace platform
