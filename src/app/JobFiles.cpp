#include "app/JobFiles.h"

#include "foundation/Exception.h"
#include "foundation/TStringList.h"
#include "platform/Files.h"

std::string_view ExtensionOf(std::string_view name) {
  // From the last '.', unless a '\' or ':' comes after it.
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') return name.substr(i);
    if (name[i] == '\\' || name[i] == ':') break;
  }
  return {};
}

bool IsJobFile(std::string_view type, const std::string& name) {
  // Its extension is ".hvj" exactly when it ends so: none of those characters ends an extension.
  return type == "file" && name.ends_with(".hvj");
}

namespace {

[[noreturn]] void RefuseUnsafe(std::string_view kind, const std::string& path,
                               const std::string& reason) {
  throw Exception("Unsafe " + std::string(kind) + " " + path + ": " + reason);
}

}  // namespace

void RefuseAnUnsafeLink(const std::string& path, std::string_view kind) {
  // A link is followed only where it is this user's or root's.
  if (const auto reason = platform::UnsafeLinkReason(path)) RefuseUnsafe(kind, path, *reason);
}

void RefuseAnUnsafeFile(const platform::InputFile& file, const std::string& path,
                        std::string_view kind, const platform::FolderLook& folder) {
  if (!file.IsOpen()) {
    // What cannot be opened may still be refused by its looks, as before it was opened.
    if (const auto reason = platform::UnsafeToRunReason(path)) RefuseUnsafe(kind, path, *reason);
    throw EFOpenError("Cannot open file " + path);
  }
  if (const auto reason = file.UnsafeToRunReason()) RefuseUnsafe(kind, path, *reason);
  if (folder.unsafeReason) RefuseUnsafe(kind, path, *folder.unsafeReason);
}

void LoadLastRunStore(TStrings& store, const FolderView& program, const std::string& path,
                      platform::ReadSharing sharing) {
  if (!program.copy.empty() && path.starts_with(program.copy))
    platform::RefuseAnUnsafeCopy(program.copy);
  ReadUnlessUnsafe(path, "last-run store", platform::LookAtFolderOf(path), sharing,
                   [&](platform::InputFile& file) { store.LoadLines(file); });
}

std::string ScheduleLineReader::Read(const std::string& name, bool listedAsLink,
                                     bool* readAsListed) {
  if (readAsListed) *readAsListed = false;
  // One text for every path of the folder: its room is made once per reader.
  std::string& path = path_;
  path.assign(jobsDir_).append(name);
  // Its command would run as this user: a file that someone else could have written is
  // refused as an unreadable one is, and so is what is not a regular file (a named pipe
  // would hold the reader for good).
  if (!folder_) folder_ = platform::LookAtFolderOf(path);
  const auto readLine = [](platform::InputFile& file) {
    return TStrings::LoadLine(file, ScheduleLineIndex);
  };
  if (!listedAsLink) {
    platform::InputFile file(path, platform::ReadSharing::ReadersOnly,
                             platform::FollowLinks::No);
    // What cannot be opened so (a link now, or anything else) is read as any path is, which
    // says why.
    if (file.IsOpen()) {
      RefuseAnUnsafeFile(file, path, "job file", *folder_);
      std::string line = readLine(file);
      if (readAsListed) *readAsListed = true;
      return line;
    }
  }
  return ReadUnlessUnsafe(path, "job file", *folder_, platform::ReadSharing::ReadersOnly,
                          readLine);
}

void ScheduleLineReader::RefuseIfUnsafe(const std::string& name,
                                        const std::optional<std::string>& fileReason) {
  // Called for every kept file of every rebuild: the path is made only where it is used.
  const auto path = [&]() -> const std::string& { return path_.assign(jobsDir_).append(name); };
  if (fileReason) RefuseUnsafe("job file", path(), *fileReason);
  if (!folder_) folder_ = platform::LookAtFolderOf(path());
  if (folder_->unsafeReason) RefuseUnsafe("job file", path(), *folder_->unsafeReason);
}

bool IsScheduled(const Tokens& schedule) { return IsScheduled(schedule.Value("do_schedule")); }

bool IsScheduled(std::string_view doSchedule) { return doSchedule == "1"; }
