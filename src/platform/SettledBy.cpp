#include <algorithm>

#include "platform/FileTime.h"
#include "platform/FolderSearch.h"

namespace platform {

bool SettledBy(const FileIdentity& identity, std::uint64_t now) {
  constexpr std::uint64_t kSecond = kFileTimeTicksPerSecond;
  const bool wholeSeconds = identity.writeTime % kSecond == 0 && identity.changeTime % kSecond == 0;
  const std::uint64_t span = wholeSeconds ? 2 * kSecond : kSecond / 20;
  return std::max(identity.writeTime, identity.changeTime) + span < now;
}

}  // namespace platform
