#pragma once
// Paths inside a user's copy of a folder (see UserCopyOfFolder) that the ANSI calls cannot
// name yet: a folder of the copy that is not made and whose name the system's code page
// cannot write is given out with '?' in its name. Every file call of the backend passes its
// path through ReachablePath, which, once MakeFolders has made that folder, names it by its
// short name; where the volume keeps no short names, WideOnlyPath gives the copy's true name
// for the wide calls instead.

#include <optional>
#include <string>

namespace platform {

// `path` as the ANSI calls reach it: itself, or with the part named by a '?' replaced by the
// short names of the folders made since.
std::string ReachablePath(const std::string& path);

// `path` for the wide calls where the ANSI calls cannot reach it even by short names (a
// copy's folder that has none); nothing where ReachablePath reaches it.
std::optional<std::wstring> WideOnlyPath(const std::string& path);

}  // namespace platform
