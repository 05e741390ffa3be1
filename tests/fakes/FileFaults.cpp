#include "fakes/FileFaults.h"

#ifdef _WIN32
#include "platform/win32/FileCalls.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/posix/FileCalls.h"
#endif

#include <string_view>
#include <vector>

namespace {

// One fault at a time: the swapped-in calls are plain functions and find it here.
int callsMade = 0;
int failingCall = 0;

bool ThisCallFails() { return ++callsMade == failingCall; }

#ifdef _WIN32
using platform::RealFileCalls;

BOOL WINAPI Fail() {
  SetLastError(ERROR_CRC);  // "Data error (cyclic redundancy check)": a failing disk
  return FALSE;
}
BOOL WINAPI FaultyReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED overlapped) {
  if (ThisCallFails()) return Fail();
  return RealFileCalls().readFile(file, buffer, size, got, overlapped);
}
BOOL WINAPI FaultyWriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD put, LPOVERLAPPED overlapped) {
  if (ThisCallFails()) return Fail();
  return RealFileCalls().writeFile(file, buffer, size, put, overlapped);
}
BOOL WINAPI FaultyFlushFileBuffers(HANDLE file) {
  if (ThisCallFails()) return Fail();
  return RealFileCalls().flushFileBuffers(file);
}
BOOL WINAPI FaultyMoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
  if (ThisCallFails()) return Fail();
  return RealFileCalls().moveFileEx(from, to, flags);
}

BOOL WINAPI FaultyFindNextFile(HANDLE search, LPWIN32_FIND_DATAA data) {
  if (ThisCallFails()) return Fail();
  return platform::RealFolderSearchCalls().findNextFile(search, data);
}

void Swap(FileFaults::Call call) {
  platform::FileCalls& calls = platform::SystemFileCalls();
  switch (call) {
    case FileFaults::Call::Read: calls.readFile = FaultyReadFile; break;
    case FileFaults::Call::Write: calls.writeFile = FaultyWriteFile; break;
    case FileFaults::Call::Flush: calls.flushFileBuffers = FaultyFlushFileBuffers; break;
    case FileFaults::Call::Rename: calls.moveFileEx = FaultyMoveFileEx; break;
    case FileFaults::Call::NextEntry:
      platform::SystemFolderSearchCalls().findNextFile = FaultyFindNextFile;
      break;
    case FileFaults::Call::EntryStatus: break;
  }
}
#else
using platform::RealFileCalls;

ssize_t FaultyRead(int fd, void* buffer, size_t size) {
  if (ThisCallFails()) return errno = EIO, -1;
  return RealFileCalls().read(fd, buffer, size);
}
ssize_t FaultyWrite(int fd, const void* buffer, size_t size) {
  if (ThisCallFails()) return errno = ENOSPC, -1;
  return RealFileCalls().write(fd, buffer, size);
}
int FaultyFsync(int fd) {
  if (ThisCallFails()) return errno = EIO, -1;
  return RealFileCalls().fsync(fd);
}
int FaultyRename(int fromFolder, const char* from, int toFolder, const char* to) {
  if (ThisCallFails()) return errno = EIO, -1;
  return RealFileCalls().renameat(fromFolder, from, toFolder, to);
}

dirent* FaultyReaddir(DIR* dir) {
  if (ThisCallFails()) return errno = EIO, nullptr;
  return platform::RealFolderSearchCalls().readdir(dir);
}

// The status of one entry is asked at most twice: of the entry itself, then, for a link, of
// what it leads to. The failing entry fails both.
std::string failedPath;
#ifdef STATX_BTIME
int FaultyStatx(int folder, const char* path, int flags, unsigned int mask, struct statx* status) {
  const bool own = (flags & AT_SYMLINK_NOFOLLOW) != 0;
  if ((own && ThisCallFails()) || (!own && !failedPath.empty() && failedPath == path)) {
    failedPath = path;
    return errno = EIO, -1;
  }
  return platform::RealFolderSearchCalls().statx(folder, path, flags, mask, status);
}
#endif

void Swap(FileFaults::Call call) {
  platform::FileCalls& calls = platform::SystemFileCalls();
  failedPath.clear();
  switch (call) {
    case FileFaults::Call::Read: calls.read = FaultyRead; break;
    case FileFaults::Call::Write: calls.write = FaultyWrite; break;
    case FileFaults::Call::Flush: calls.fsync = FaultyFsync; break;
    case FileFaults::Call::Rename: calls.renameat = FaultyRename; break;
    case FileFaults::Call::NextEntry: platform::SystemFolderSearchCalls().readdir = FaultyReaddir; break;
    case FileFaults::Call::EntryStatus:
#ifdef STATX_BTIME
      platform::SystemFolderSearchCalls().statx = FaultyStatx;
#endif
      break;
  }
}
#endif

// The folders that refuse new files, each with the error it gives.
struct Refusal {
  std::string folder;
  int error;
};
std::vector<Refusal> refusals;

// The refusal of the folder that holds `path` directly, if it refuses.
const Refusal* RefusalOf(const char* path) {
  const std::string_view file(path);
  for (const Refusal& refusal : refusals) {
    if (!file.starts_with(refusal.folder)) continue;
    const std::string_view name = file.substr(refusal.folder.size());
    if (name.find_first_of("\\/") == std::string_view::npos) return &refusal;
  }
  return nullptr;
}

#ifdef _WIN32
HANDLE WINAPI RefusingCreateFile(LPCSTR path, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                 HANDLE templateFile) {
  if (disposition != OPEN_EXISTING && RefusalOf(path) != nullptr) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return RealFileCalls().createFile(path, access, share, security, disposition, flags,
                                    templateFile);
}
void SwapInRefusal() { platform::SystemFileCalls().createFile = RefusingCreateFile; }
#else
// The path that `name` in the folder held as `folder` stands for.
std::string PathAt(int folder, const char* name) {
  if (folder == AT_FDCWD || name[0] == '/') return name;
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  if (length < 0) return name;
  return std::string(target, static_cast<std::size_t>(length)) + "/" + name;
}
int RefusingOpenAt(int folder, const char* name, int flags, mode_t mode) {
  if ((flags & O_CREAT) == 0) return RealFileCalls().openat(folder, name, flags, mode);
  if (const Refusal* refusal = RefusalOf(PathAt(folder, name).c_str()))
    return errno = refusal->error, -1;
  return RealFileCalls().openat(folder, name, flags, mode);
}
void SwapInRefusal() { platform::SystemFileCalls().openat = RefusingOpenAt; }

std::function<void(const std::string&)> planter;
std::string plantedAt;
int PlantingOpenAt(int folder, const char* name, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0 && plantedAt.empty()) {
    plantedAt = PathAt(folder, name);
    planter(plantedAt);
  }
  return RealFileCalls().openat(folder, name, flags, mode);
}
#endif

}  // namespace

RefusedFolder::RefusedFolder(std::string folder, int error) {
  refusals.push_back({std::move(folder), error});
  SwapInRefusal();
}

RefusedFolder::~RefusedFolder() {
  refusals.pop_back();
  if (refusals.empty()) platform::SystemFileCalls() = RealFileCalls();
}

FileFaults::FileFaults(Call call, int failing) {
  callsMade = 0;
  failingCall = failing;
  Swap(call);
}

FileFaults::~FileFaults() {
  platform::SystemFileCalls() = RealFileCalls();
  platform::SystemFolderSearchCalls() = platform::RealFolderSearchCalls();
}

int FileFaults::Calls() const { return callsMade; }

#ifndef _WIN32
PlantedAtTheTemporaryName::PlantedAtTheTemporaryName(
    std::function<void(const std::string& path)> plant) {
  planter = std::move(plant);
  plantedAt.clear();
  platform::SystemFileCalls().openat = PlantingOpenAt;
}

PlantedAtTheTemporaryName::~PlantedAtTheTemporaryName() {
  platform::SystemFileCalls() = RealFileCalls();
  planter = nullptr;
}

const std::string& PlantedAtTheTemporaryName::Path() const { return plantedAt; }
#endif
