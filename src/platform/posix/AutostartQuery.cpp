#include "platform/AutostartQuery.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/AutostartText.h"
#include "platform/Files.h"
#include "platform/posix/RuntimePaths.h"

namespace platform {

namespace {

// The autostart folders a desktop reads, the user's first: the user's entry is read in
// place of a system one of the same name (an administrator's or a package's, for every user).
std::vector<std::string> AutostartFolders() {
  std::vector<std::string> folders{AutostartFolder()};
  const char* set = std::getenv("XDG_CONFIG_DIRS");
  std::istringstream dirs(set != nullptr && *set != '\0' ? set : "/etc/xdg");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && dir.front() == '/') folders.push_back(dir + "/autostart");
  return folders;
}

// The entry that the desktop reads for `fileName`: nothing when there is none, or when the
// one that counts cannot be read.
std::optional<std::string> EntryRead(const std::string& fileName) {
  for (const std::string& folder : AutostartFolders()) {
    const std::string path = folder + "/" + fileName;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT) continue;
    FileContents entry = ReadWholeFile(path);
    if (entry.outcome != ReadOutcome::Read) return std::nullopt;
    return std::move(entry.bytes);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadAutostartValue(const std::string& valueName) {
  const std::optional<std::string> entry = EntryRead(DesktopEntryFileName(valueName));
  if (!entry) return std::nullopt;
  std::istringstream lines(*entry);
  std::string line, exec;
  bool hasExec = false;
  while (std::getline(lines, line)) {
    if (line == "Hidden=true") return std::nullopt;  // the user's way to turn a system one off
    if (!hasExec && line.rfind("Exec=", 0) == 0) {
      exec = line.substr(5);
      hasExec = true;
    }
  }
  return exec;
}

bool AutostartValueStarts(const std::string& value, const std::string& executablePath) {
  return value == DesktopExecArgument(executablePath);
}

DesktopStartTrouble LogOnStartTroubleOf(const std::string& executablePath) {
  return DesktopStartTroubleOf(executablePath);
}

}  // namespace platform
