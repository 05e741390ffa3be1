#include "platform/posix/AutostartEntries.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/Files.h"
#include "platform/posix/RuntimePaths.h"

namespace platform {

std::vector<std::string> AutostartFolders() {
  std::vector<std::string> folders{AutostartFolder()};
  const char* set = std::getenv("XDG_CONFIG_DIRS");
  std::istringstream dirs(set != nullptr && *set != '\0' ? set : "/etc/xdg");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && dir.front() == '/') folders.push_back(dir + "/autostart");
  return folders;
}

std::optional<std::string> ReadAutostartEntry(const std::string& fileName) {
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

}  // namespace platform
