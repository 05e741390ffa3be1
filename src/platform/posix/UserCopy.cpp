// This user's copy of a program folder on POSIX: its folders walked from the state folder
// down through descriptors, each opened from the one above it and never through a link, and
// looked at by the rule through the descriptor held. What is checked is what is used: a
// folder swapped in by path after the look is never written to.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/Exception.h"
#include "platform/Files.h"
#include "platform/posix/FileCalls.h"
#include "platform/posix/RuntimePaths.h"
#include "platform/posix/SaveAt.h"
#include "platform/posix/WriteRule.h"

namespace platform {

namespace {

// A folder held open, closed at the end of its scope.
class HeldFolder {
 public:
  explicit HeldFolder(int fd = -1) : fd_(fd) {}
  ~HeldFolder() { Close(); }
  HeldFolder(HeldFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  HeldFolder& operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void Close() {
    if (fd_ >= 0) SystemFileCalls().close(fd_);  // opened for reading: nothing to lose
    fd_ = -1;
  }
  int fd_;
};

enum class Missing { Make, Stop };

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

[[noreturn]] void Refuse(const std::string& folder, const std::string& reason) {
  throw Exception("Unsafe folder " + folder + ": " + reason);
}

// The folder held, looked at by the rule: this user's alone (root's is not the user's copy).
void Check(const HeldFolder& folder, const std::string& path) {
  struct stat status;
  if (SystemFileCalls().fstat(folder.Fd(), &status) != 0)
    Refuse(path, std::string("it cannot be looked at (") + std::strerror(errno) + ")");
  if (auto reason = WhyOthersMayChange(status, RuleSubject{"it", false, true}))
    Refuse(path, *reason);
}

// The folder `name` in `above`, never through a link; made (0700) when missing and `missing`
// says so. Not open when it is missing, cannot be made, or is no folder.
HeldFolder OpenBelow(int above, const std::string& name, Missing missing) {
  const FileCalls& calls = SystemFileCalls();
  int fd = calls.openat(above, name.c_str(), kFolderFlags, 0);
  if (fd < 0 && errno == ENOENT && missing == Missing::Make) {
    calls.mkdirat(above, name.c_str(), 0700);  // another process may make it meanwhile
    fd = calls.openat(above, name.c_str(), kFolderFlags, 0);
  }
  return HeldFolder(fd);
}

bool IsLink(int above, const std::string& name, struct stat& link) {
  return fstatat(above, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
}

// The state folder, from the folder that holds it. It may be a link (XDG_STATE_HOME, or
// ~/.local/state kept on another disk): followed when it is this user's or root's and its
// folder passes the rule, since only then is it the user's own doing. The folders above it are
// the home's: made when missing, taken as they are.
HeldFolder OpenStateFolder(const std::string& states, Missing missing) {
  const std::size_t slash = states.find_last_of('/');
  const std::string holderPath = slash == 0 ? "/" : states.substr(0, slash);
  const std::string name = states.substr(slash + 1);
  if (missing == Missing::Make)
    for (std::size_t end = states.find('/', 1); end != std::string::npos && end <= slash;
         end = states.find('/', end + 1))
      mkdir(states.substr(0, end).c_str(), 0700);  // fails when it is there already
  const HeldFolder holder(open(holderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!holder.IsOpen()) return HeldFolder();
  HeldFolder state = OpenBelow(holder.Fd(), name, missing);
  if (state.IsOpen()) return state;
  struct stat link;
  if (!IsLink(holder.Fd(), name, link)) return state;
  if (auto reason = UnsafeLinkOwner(link)) Refuse(states, *reason);
  struct stat folder;
  if (SystemFileCalls().fstat(holder.Fd(), &folder) != 0) return state;
  if (auto reason = WhyOthersMayChange(folder, RuleSubject{"its folder", true, true}))
    Refuse(states, "it is a link, and " + *reason);
  return HeldFolder(SystemFileCalls().openat(holder.Fd(), name.c_str(),
                                             kFolderFlags & ~O_NOFOLLOW, 0));
}

// The copy `folder` opened from the state folder down, each folder looked at as it is
// reached; the first that breaks the rule raises. Not open when the copy lies outside the
// state folder, or a folder of it is missing (and not made), cannot be made, or is no folder.
HeldFolder OpenCopy(const std::string& folder, Missing missing) {
  std::string states = StateFolder();
  while (states.size() > 1 && states.back() == '/') states.pop_back();
  if (states.empty() || !folder.starts_with(states + '/')) return HeldFolder();
  HeldFolder held = OpenStateFolder(states, missing);
  if (!held.IsOpen()) return held;
  Check(held, states);
  for (std::size_t begin = states.size() + 1; begin < folder.size();) {
    std::size_t end = folder.find('/', begin);
    if (end == std::string::npos) end = folder.size();
    const std::string name = folder.substr(begin, end - begin);
    const std::string path = folder.substr(0, end);
    if (!name.empty()) {
      HeldFolder next = OpenBelow(held.Fd(), name, missing);
      struct stat link;
      if (!next.IsOpen() && IsLink(held.Fd(), name, link)) Refuse(path, "it is a link");
      if (!next.IsOpen()) return next;
      Check(next, path);
      held = std::move(next);
    }
    begin = end + 1;
  }
  return held;
}

}  // namespace

bool MakeFolders(const std::string& folder) { return OpenCopy(folder, Missing::Make).IsOpen(); }

void RefuseAnUnsafeCopy(const std::string& folder) { OpenCopy(folder, Missing::Stop); }

SaveOutcome ReplaceWholeFileInCopy(const std::string& folder, const std::string& name,
                                   std::string_view bytes) {
  const HeldFolder held = OpenCopy(folder, Missing::Make);
  if (!held.IsOpen()) return SaveOutcome::CannotCreate;
  return ReplaceWholeFileAt(held.Fd(), name, bytes);
}

}  // namespace platform
