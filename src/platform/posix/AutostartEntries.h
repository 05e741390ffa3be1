#pragma once
// The XDG autostart entries as a desktop reads them: the user's entry of a name is read in
// place of a system one of the same name (an administrator's, or a package's for every user).

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The folders a desktop reads autostart entries from, in that order: AutostartFolder(), then
// "autostart" in each absolute folder of $XDG_CONFIG_DIRS (/etc/xdg when unset or empty).
std::vector<std::string> AutostartFolders();

// The entry `fileName` that a desktop reads: the first of AutostartFolders() that holds one.
// Nothing when none does, or when that one cannot be read.
std::optional<std::string> ReadAutostartEntry(const std::string& fileName);

}  // namespace platform
