#include "platform/FolderAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool FolderRefusesNewFiles(const std::string& folder) {
  // A new entry needs write and search rights on the folder, checked with the rights this
  // process acts with; a read-only mount answers EROFS whatever the rights.
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EPERM || errno == EROFS;
}

}  // namespace platform
