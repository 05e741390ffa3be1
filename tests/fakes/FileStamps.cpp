#include "fakes/FileStamps.h"

#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <map>
#include <optional>
#include <utility>

#include "platform/FileTime.h"
#include "platform/posix/FileCalls.h"

namespace {

using Inode = std::pair<std::uint64_t, std::uint64_t>;  // device, inode
struct Times {
  std::uint64_t write, change;
};
std::map<Inode, Times> stamps;

#ifdef STATX_BTIME
statx_timestamp TimestampOf(std::uint64_t fileTime) {
  const std::int64_t ticks = static_cast<std::int64_t>(fileTime);
  statx_timestamp t{};
  t.tv_sec = ticks / platform::kFileTimeTicksPerSecond - platform::kSecondsFrom1601To1970;
  t.tv_nsec = static_cast<std::uint32_t>(ticks % platform::kFileTimeTicksPerSecond * 100);
  return t;
}

int StampedStatx(int folder, const char* path, int flags, unsigned int mask, struct statx* status) {
  const int result = platform::RealFolderSearchCalls().statx(folder, path, flags, mask, status);
  if (result != 0) return result;
  const auto stamped = stamps.find({makedev(status->stx_dev_major, status->stx_dev_minor),
                                    status->stx_ino});
  if (stamped != stamps.end()) {
    status->stx_mtime = TimestampOf(stamped->second.write);
    status->stx_ctime = TimestampOf(stamped->second.change);
  }
  return 0;
}
#endif

std::optional<Inode> InodeOf(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return std::nullopt;
  return Inode{status.st_dev, status.st_ino};
}

}  // namespace

FileStamps::FileStamps() {
  stamps.clear();
#ifdef STATX_BTIME
  platform::SystemFolderSearchCalls().statx = StampedStatx;
#endif
}

FileStamps::~FileStamps() {
  platform::SystemFolderSearchCalls() = platform::RealFolderSearchCalls();
  stamps.clear();
}

void FileStamps::Stamp(const std::string& path, std::uint64_t write, std::uint64_t change) {
  if (const auto inode = InodeOf(path)) stamps[*inode] = Times{write, change};
}

std::uint64_t FileStamps::WriteTimeOf(const std::string& path) const {
  const auto inode = InodeOf(path);
  if (!inode) return 0;
  const auto stamped = stamps.find(*inode);
  return stamped == stamps.end() ? 0 : stamped->second.write;
}

#endif  // _WIN32
