#include "platform/FileTime.h"
#include "platform/FolderSearch.h"

namespace platform {

std::uint64_t RecentSpanOf(const FileIdentity& identity) {
  constexpr std::uint64_t kSecond = kFileTimeTicksPerSecond;
  const bool wholeSeconds = identity.writeTime % kSecond == 0 && identity.changeTime % kSecond == 0;
  return wholeSeconds ? 2 * kSecond : kSecond / 20;
}

}  // namespace platform
