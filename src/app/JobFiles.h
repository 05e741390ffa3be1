#pragma once
// Which files of the job folder are jobs, and how a job's schedule is read from its file.
// The scheduler's rebuild and the companion lister read job files through these alone.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/FolderView.h"
#include "foundation/TStringList.h"
#include "listing/Tokens.h"
#include "platform/Files.h"

inline constexpr int ScheduleLineIndex = 22;  // the 23rd line of a job file

// From the last '.' to the end, '.' included; empty when there is none after the last
// '\' or ':'. A view into `name`.
std::string_view ExtensionOf(std::string_view name);

// Whether a listing entry is a job file: its type is "file" and its name ends in ".hvj",
// both compared exactly (letter case matters).
bool IsJobFile(std::string_view type, const std::string& name);

// The halves of ReadUnlessUnsafe (below), before and after the open.
void RefuseAnUnsafeLink(const std::string& path, std::string_view kind);
void RefuseAnUnsafeFile(const platform::InputFile& file, const std::string& path,
                        std::string_view kind, const platform::FolderLook& folder);

// Reads a file whose contents decide what runs as this user (a job file, the last-run
// store), refused with Exception "Unsafe <kind> <path>: <reason>" when someone else could
// have put it there or changed it, or it is not a regular file: the reasons of
// UnsafeToRunReason, in its order. A link of another user's is refused before it is opened
// (opening a device may do something); the file itself through the descriptor that reads
// it. "Cannot open file %s" when it cannot be opened. `folder` is LookAtFolderOf(path),
// looked at once by a reader of many files of one folder. `read` is given the open file;
// what it gives is returned.
template <typename Read>
auto ReadUnlessUnsafe(const std::string& path, std::string_view kind,
                      const platform::FolderLook& folder, platform::ReadSharing sharing,
                      Read read) {
  RefuseAnUnsafeLink(path, kind);
  platform::InputFile file(path, sharing);
  RefuseAnUnsafeFile(file, path, kind, folder);
  return read(file);
}

// Loads the last-run store at `path` into `store` as LoadLines does, refused as a job file
// is ("Unsafe last-run store %s: <reason>"): its lines decide which jobs start. When `path`
// lies in this user's copy of `program`, the copy's folders are looked at first, as a save
// into it looks at them ("Unsafe folder %s: <reason>"). The scheduler and its companion read
// it through this alone.
void LoadLastRunStore(TStrings& store, const FolderView& program, const std::string& path,
                      platform::ReadSharing sharing = platform::ReadSharing::ReadersOnly);

// Reads the schedule lines of job files of one folder one after the other: Read(name) gives
// the schedule line of the job file `name`, raising what reading it raises ("Cannot open
// file %s", "Stream read error", "List index out of bounds (22)", ...), or "Unsafe job file
// %s: <reason>" when others could have written it or it is not a regular file
// (UnsafeToRunReason). A file is read no further than the end of that line. The folder is
// looked at once (at the first file) rather than once per file, and each file through the
// descriptor that reads it. A file that the folder's listing found to be no link is opened
// without following one, and so without a look at the path first; should one have taken its
// place since, it is read as a link is.
class ScheduleLineReader {
 public:
  explicit ScheduleLineReader(std::string jobsDir) : jobsDir_(std::move(jobsDir)) {}
  // `readAsListed`, where given, tells whether the line came from the entry as it was listed,
  // opened without following a link: not so when a link had taken its place meanwhile.
  std::string Read(const std::string& name, bool listedAsLink = true,
                   bool* readAsListed = nullptr);
  // What Read raises before it reads the contents, for the job file `name` that is not
  // opened again: "Unsafe job file %s: <fileReason>" (the file's own status judged), else
  // its folder's reason.
  void RefuseIfUnsafe(const std::string& name, const std::optional<std::string>& fileReason);

 private:
  std::string jobsDir_;
  std::string path_;  // the path of the file being read
  std::optional<platform::FolderLook> folder_;
};

// Whether a decoded schedule line has scheduling on: `do_schedule` is exactly "1".
bool IsScheduled(const Tokens& schedule);
// The same from the value of its `do_schedule`, read already.
bool IsScheduled(std::string_view doSchedule);
