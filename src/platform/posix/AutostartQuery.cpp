#include "platform/AutostartQuery.h"

#include <sstream>

#include "platform/AutostartText.h"
#include "platform/posix/AutostartEntries.h"

namespace platform {

std::optional<std::string> ReadAutostartValue(const std::string& valueName) {
  const std::optional<std::string> entry = ReadAutostartEntry(DesktopEntryFileName(valueName));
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
