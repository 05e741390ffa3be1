#pragma once
// A file system that dates files by the test's clock (POSIX): while one lives, the folder
// search sees, for every file the test stamped, the modification and change times the test
// gave it, in place of the system's. With a clock that stands still, two writes get the same
// times, as on a file system whose clock counts whole seconds (or two, as FAT's does).

#include <cstdint>
#include <string>

class FileStamps {
 public:
  FileStamps();
  ~FileStamps();
  FileStamps(const FileStamps&) = delete;
  FileStamps& operator=(const FileStamps&) = delete;

  // Dates the file at `path` (itself, not followed), as it is now: modification time
  // `write`, change time `change` (file times). What is not stamped keeps the system's times.
  void Stamp(const std::string& path, std::uint64_t write, std::uint64_t change);
  // The modification time that `path` is stamped with; 0 when it is not.
  std::uint64_t WriteTimeOf(const std::string& path) const;
};
