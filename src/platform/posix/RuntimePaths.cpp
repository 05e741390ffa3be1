#include "platform/posix/RuntimePaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::optional<std::string> LockFolder() {
  const std::string folder = Environment("XDG_RUNTIME_DIR");
  if (!folder.empty()) return folder;
  return PrivateFolder(LockFolderPath());
}

std::string LockFolderPath() {
  const std::string folder = Environment("XDG_RUNTIME_DIR");
  return folder.empty() ? "/tmp/harbovale-" + std::to_string(geteuid()) : folder;
}

std::optional<std::string> PrivateFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Whoever made it, it is looked at as it is now. In a sticky folder such as /tmp nobody
  // else can remove or replace a folder of ours after this look.
  if (UntrustedFolderReason(folder, S_IRWXG | S_IRWXO)) return std::nullopt;
  return folder;
}

std::optional<std::string> UntrustedFolderReason(const std::string& folder, mode_t deniedToOthers,
                                                 Links links) {
  struct stat status;
  const int looked =
      links == Links::Followed ? stat(folder.c_str(), &status) : lstat(folder.c_str(), &status);
  if (looked != 0) return std::string("it cannot be looked at (") + std::strerror(errno) + ")";
  if (S_ISLNK(status.st_mode)) return std::string("it is a link");
  if (!S_ISDIR(status.st_mode)) return std::string("it is not a folder");
  if (status.st_uid != geteuid())
    return "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  if ((status.st_mode & deniedToOthers) == 0) return std::nullopt;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
  const char* may = (status.st_mode & deniedToOthers & (S_IWGRP | S_IWOTH)) != 0 ? "write" : "open";
  return std::string("other users may ") + may + " it (mode " + mode + ")";
}

std::string LockFilePath(const std::string& folder, const std::string& name) {
  std::string file = name;
  for (char& c : file)
    if (c == '/') c = '_';
  return folder + "/" + file + ".lock";
}

std::string ConfigFolder() {
  const std::string folder = Environment("XDG_CONFIG_HOME");
  return folder.empty() ? Environment("HOME") + "/.config" : folder;
}

std::string StateFolder() {
  const std::string folder = Environment("XDG_STATE_HOME");
  if (!folder.empty() && folder.front() == '/') return folder;
  const std::string home = Environment("HOME");
  return home.empty() || home.front() != '/' ? std::string() : home + "/.local/state";
}

std::string AutostartFolder() { return ConfigFolder() + "/autostart"; }

}  // namespace platform
