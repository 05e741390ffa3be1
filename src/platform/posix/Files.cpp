// Files on POSIX. There are no share modes: a file being written by another process can
// still be read, so reading never fails for that reason here.

#include "platform/Files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/Exception.h"
#include "platform/posix/FileCalls.h"
#include "platform/posix/RuntimePaths.h"
#include "platform/posix/SaveAt.h"
#include "platform/posix/WriteRule.h"

namespace platform {

namespace {

int OpenFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  return ::openat(folder, name, flags, mode);
}

constexpr FileCalls kRealFileCalls{OpenFile, ::fstat,   ::read,     ::write,   ::fsync,
                                   ::close,  OpenAt,    ::mkdirat,  ::renameat, ::unlinkat};
FileCalls fileCalls = kRealFileCalls;

}  // namespace

FileCalls& SystemFileCalls() { return fileCalls; }
const FileCalls& RealFileCalls() { return kRealFileCalls; }

const char kPathSeparator = '/';

std::string ExecutablePath() {
  // readlink cuts a link that does not fit without failing: the buffer grows until the
  // path ends before the buffer does.
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0)
      throw Exception(std::string("Cannot find the program's own path: readlink /proc/self/exe: ") +
                      std::strerror(errno));
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string FullPath(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);  // allocated: no limit on the length
  if (full == nullptr) return path;
  std::string result(full);
  std::free(full);
  return result;
}

bool FileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FileContents ReadWholeFile(const std::string& path, ReadSharing) {
  const FileCalls& calls = fileCalls;
  FileContents contents;
  const int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return contents;
  struct stat status;
  if (calls.fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    calls.close(fd);
    return contents;
  }
  char buffer[65536];
  contents.outcome = ReadOutcome::Read;
  for (;;) {
    const ssize_t got = calls.read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    if (got < 0) {
      contents = FileContents{ReadOutcome::ReadFailed, {}};
      break;
    }
    contents.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  // Everything has been read or the read has failed already: a failing close of a file
  // opened for reading loses nothing.
  calls.close(fd);
  return contents;
}

namespace {

// The folder part of `path`: up to its last '/', or "." when it has none.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The reasons that concern the file itself, from its status (followed through a link).
std::optional<std::string> UnsafeFileReason(const struct stat& status) {
  // A named pipe or a device is no job file that the backup application wrote; opening or
  // reading one may wait for good.
  if (!S_ISREG(status.st_mode)) return std::string("it is not a regular file");
  return WhyOthersMayChange(status, RuleSubject{});
}

}  // namespace

std::optional<std::string> UnsafeToRunReason(const std::string& path, FolderCheck folderCheck) {
  // A link of another user's leads wherever they chose. The file itself is then looked at
  // as it will be read, through the link; the folder the link sits in is judged below.
  struct stat file;
  if (lstat(path.c_str(), &file) != 0) return std::nullopt;
  if (S_ISLNK(file.st_mode)) {
    if (auto reason = UnsafeLinkOwner(file)) return reason;
    if (stat(path.c_str(), &file) != 0) return std::nullopt;
  }
  if (auto reason = UnsafeFileReason(file)) return reason;
  if (folderCheck == FolderCheck::AlreadyFoundSafe) return std::nullopt;
  return UnsafeFolderReason(path);
}

std::optional<std::string> UnsafeEntryReason(const FolderEntry& entry) {
  struct stat status {};
  status.st_mode = static_cast<mode_t>(entry.mode);
  status.st_uid = static_cast<uid_t>(entry.owner);
  status.st_gid = static_cast<gid_t>(entry.group);
  return UnsafeFileReason(status);
}

std::optional<std::string> UnsafeLinkReason(const std::string& path) {
  struct stat link;
  if (lstat(path.c_str(), &link) != 0) return std::nullopt;
  return UnsafeLinkOwner(link);
}

std::optional<std::string> UnsafeFolderReason(const std::string& path) {
  return LookAtFolderOf(path).unsafeReason;
}

FolderLook LookAtFolderOf(const std::string& path) {
  // Whoever may write the folder may put another file, or a link to one, in its place.
  FolderLook look;
  struct stat folder;
  if (stat(FolderOf(path).c_str(), &folder) == 0)
    look.unsafeReason = WhyOthersMayChange(folder, RuleSubject{"its folder"});
  return look;
}

InputFile::InputFile(const std::string& path, ReadSharing, FollowLinks follow)
    : handle_(fileCalls.open(path.c_str(),
                             O_RDONLY | O_NONBLOCK | O_CLOEXEC |
                                 (follow == FollowLinks::No ? O_NOFOLLOW : 0),
                             0)) {
  if (handle_ < 0) return;
  // Looked at once, here: the status serves the safety check and tells a folder, which
  // cannot be read as a file, from a file.
  struct stat status;
  if (fileCalls.fstat(static_cast<int>(handle_), &status) != 0 || S_ISDIR(status.st_mode)) {
    fileCalls.close(static_cast<int>(handle_));
    handle_ = -1;
    return;
  }
  mode_ = status.st_mode;
  owner_ = status.st_uid;
  group_ = status.st_gid;
}

InputFile::~InputFile() {
  // Opened for reading: a failing close loses nothing.
  if (handle_ >= 0) fileCalls.close(static_cast<int>(handle_));
}

bool InputFile::IsOpen() const { return handle_ >= 0; }

std::optional<std::string> InputFile::UnsafeToRunReason() const {
  if (handle_ < 0) return std::nullopt;
  struct stat status {};
  status.st_mode = static_cast<mode_t>(mode_);
  status.st_uid = static_cast<uid_t>(owner_);
  status.st_gid = static_cast<gid_t>(group_);
  return UnsafeFileReason(status);
}

long long InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = fileCalls.read(static_cast<int>(handle_), buffer, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

namespace {

// How many names a save tries when each one is taken already: only someone who can read
// this program's random numbers could take them all.
constexpr int kTemporaryNameTries = 100;

// `temporary` becomes "<name>.tmp." and ten random letters and digits (about 8e17 names).
// False when the system gives no random bytes.
bool NameTemporaryFile(const std::string& name, std::string& temporary) {
  static constexpr char kSymbols[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[10];
  ssize_t got;
  do got = getrandom(random, sizeof random, 0);
  while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof random)) return false;
  temporary = name + ".tmp.";
  for (const unsigned char byte : random) temporary += kSymbols[byte % (sizeof kSymbols - 1)];
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = fileCalls.write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

SaveOutcome ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  return ReplaceWholeFileAt(AT_FDCWD, path, bytes);
}

SaveOutcome ReplaceWholeFileAt(int folder, const std::string& name, std::string_view bytes) {
  const FileCalls& calls = fileCalls;
  // A new file under a name nobody can guess beforehand, never opened through a link: what
  // anyone may have put beside the file (a link to another file of this user's, a leftover
  // that this user cannot replace) is left alone, so a refusal is the folder's own. Its mode
  // is what the umask gives, as the file's has always been, but never writable by others:
  // a store others may write is refused when it is read, and the program must not make one.
  std::string temporary;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    if (tries == kTemporaryNameTries || !NameTemporaryFile(name, temporary))
      return SaveOutcome::CannotCreate;
    fd = calls.openat(folder, temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (fd < 0 && errno != EEXIST) {
      // A folder installed by root, or mounted read-only, refuses this user for good.
      const bool refused = errno == EACCES || errno == EPERM || errno == EROFS;
      return refused ? SaveOutcome::Refused : SaveOutcome::CannotCreate;
    }
  }
  const bool written = WriteAll(fd, bytes) && calls.fsync(fd) == 0;
  const bool closed = calls.close(fd) == 0;
  // Removing the temporary file after a failure only tidies up: the file at `name` is
  // untouched either way, and a leftover is never read.
  if (!written || !closed) {
    calls.unlinkat(folder, temporary.c_str(), 0);
    return SaveOutcome::ShortWrite;
  }
  if (calls.renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    calls.unlinkat(folder, temporary.c_str(), 0);
    return SaveOutcome::CannotCreate;
  }
  // The rename lives in the folder: until the folder is flushed, a power cut may bring the
  // previous file back. Its failure does not fail the save: the new file is in place, and
  // reporting a failure now would leave a start recorded for a job that is never started.
  if (folder != AT_FDCWD) {
    calls.fsync(folder);
    return SaveOutcome::Saved;
  }
  const int held = calls.open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (held >= 0) {
    calls.fsync(held);
    calls.close(held);
  }
  return SaveOutcome::Saved;
}

std::string UserCopyOfFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return {};
  const std::string states = StateFolder();
  if (states.empty()) return {};
  std::string copy = states + "/harbovale-scheduler" + folder;
  if (copy.back() != '/') copy += '/';
  return copy;
}

std::string FileNameKey(const std::string& name) { return name; }

}  // namespace platform
