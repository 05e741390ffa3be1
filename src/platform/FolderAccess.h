#pragma once
// Asking whether a folder would take a new file from this user, without writing anything:
// for a reader that must name where a first save would land, and promises never to write.

#include <string>

namespace platform {

// Whether `folder` (with its trailing separator) would refuse this user a new file for lack
// of rights, or because it is on a read-only volume: the refusals after which a save goes to
// the user's copy of the folder. False when the folder would take it, and when it cannot be
// asked (a folder that does not exist, say): the save would then not be refused that way.
bool FolderRefusesNewFiles(const std::string& folder);

}  // namespace platform
