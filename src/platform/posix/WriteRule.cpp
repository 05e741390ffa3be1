#include "platform/posix/WriteRule.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Room for one entry of the user or group database: grown while the system says it is short.
template <typename Lookup>
bool LookUp(std::vector<char>& room, Lookup lookup) {
  room.resize(4096);
  for (;;) {
    const int error = lookup(room);
    if (error != ERANGE) return error == 0;
    room.resize(room.size() * 2);
  }
}

std::optional<gid_t> RealPrimaryGroupOf(uid_t user) {
  passwd entry, *found = nullptr;
  std::vector<char> room;
  if (!LookUp(room, [&](std::vector<char>& r) {
        return getpwuid_r(user, &entry, r.data(), r.size(), &found);
      }) ||
      found == nullptr)
    return std::nullopt;
  return entry.pw_gid;
}

std::string RealGroupName(gid_t group) {
  struct group entry, *found = nullptr;
  std::vector<char> room;
  if (LookUp(room, [&](std::vector<char>& r) {
        return getgrgid_r(group, &entry, r.data(), r.size(), &found);
      }) &&
      found != nullptr)
    return entry.gr_name;
  return std::to_string(group);
}

std::string RealUserName(uid_t user) {
  passwd entry, *found = nullptr;
  std::vector<char> room;
  if (LookUp(room, [&](std::vector<char>& r) {
        return getpwuid_r(user, &entry, r.data(), r.size(), &found);
      }) &&
      found != nullptr)
    return entry.pw_name;
  return std::to_string(user);
}

std::optional<std::string> RealOtherMemberOf(gid_t group, uid_t owner) {
  const std::string ownerName = RealUserName(owner);
  struct group entry, *found = nullptr;
  std::vector<char> room;
  if (LookUp(room, [&](std::vector<char>& r) {
        return getgrgid_r(group, &entry, r.data(), r.size(), &found);
      }) &&
      found != nullptr)
    for (char** member = entry.gr_mem; *member != nullptr; ++member)
      if (ownerName != *member) return std::string(*member);
  // Whoever has the group as primary group is in it without being listed. Where the
  // database cannot be walked (some directory services), the member list is what is known.
  std::optional<std::string> other;
  setpwent();
  passwd user, *next = nullptr;
  std::vector<char> userRoom(4096);
  for (;;) {
    const int error = getpwent_r(&user, userRoom.data(), userRoom.size(), &next);
    if (error == ERANGE) {
      userRoom.resize(userRoom.size() * 2);
      continue;
    }
    if (error != 0 || next == nullptr) break;
    if (user.pw_gid == group && user.pw_uid != owner) {
      other = user.pw_name;
      break;
    }
  }
  endpwent();
  return other;
}

const AccountCalls kRealAccountCalls{RealPrimaryGroupOf, RealGroupName, RealUserName,
                                     RealOtherMemberOf};
AccountCalls accountCalls = kRealAccountCalls;

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

AccountCalls& SystemAccountCalls() { return accountCalls; }
const AccountCalls& RealAccountCalls() { return kRealAccountCalls; }

uid_t ThisUser() {
  static const uid_t user = geteuid();
  return user;
}

std::optional<std::string> WhyOthersMayChange(const struct stat& status, const RuleSubject& subject) {
  const std::string it = subject.it;
  const bool owned = status.st_uid == ThisUser() || (subject.rootsAccepted && status.st_uid == 0);
  if (!owned) return it + " belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  if (status.st_mode & S_IWOTH) {
    std::string reason = "other users may write " + it;
    if (subject.showMode) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
      reason += std::string(" (mode ") + mode + ")";
    }
    return reason;
  }
  if (!(status.st_mode & S_IWGRP)) return std::nullopt;
  const AccountCalls& calls = accountCalls;
  const std::string group = "group " + Quoted(calls.groupName(status.st_gid)) + " may write " + it;
  if (const auto other = calls.otherMemberOf(status.st_gid, status.st_uid))
    return group + ", and user " + Quoted(*other) + " is in that group";
  if (calls.primaryGroupOf(status.st_uid) != status.st_gid)
    return group + ", and it is not the own group of user " +
           Quoted(calls.userName(status.st_uid));
  return std::nullopt;
}

std::optional<std::string> UnsafeLinkOwner(const struct stat& link) {
  if (!S_ISLNK(link.st_mode) || link.st_uid == ThisUser() || link.st_uid == 0) return std::nullopt;
  return "it is a link that belongs to another user (uid " + std::to_string(link.st_uid) + ")";
}

}  // namespace platform
