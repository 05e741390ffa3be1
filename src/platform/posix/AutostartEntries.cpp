#include "platform/posix/AutostartEntries.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/Files.h"
#include "platform/posix/RuntimePaths.h"

namespace platform {

std::vector<std::string> AutostartFolders() {
  std::vector<std::string> folders{AutostartFolder()};
  const char* set = std::getenv("XDG_CONFIG_DIRS");
  // Split by hand: a string stream would link the streams' locale machinery into the
  // scheduler, some 400 kB of code, for one list of folders.
  const std::string_view dirs(set != nullptr && *set != '\0' ? set : "/etc/xdg");
  for (std::size_t begin = 0; begin <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', begin), dirs.size());
    const std::string_view dir = dirs.substr(begin, end - begin);
    if (!dir.empty() && dir.front() == '/') folders.push_back(std::string(dir) + "/autostart");
    begin = end + 1;
  }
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
