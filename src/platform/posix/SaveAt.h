#pragma once
// The save of the POSIX file backend, in a folder held open or by path.

#include <fcntl.h>

#include <string>
#include <string_view>

#include "platform/Files.h"

namespace platform {

// ReplaceWholeFile of the file `name` in the folder `folder` (a descriptor, opened for
// reading): the temporary file is created, put in place and removed in that folder, whatever
// its path leads to meanwhile. With AT_FDCWD, `name` is a path and its folder is found by it.
SaveOutcome ReplaceWholeFileAt(int folder, const std::string& name, std::string_view bytes);

}  // namespace platform
