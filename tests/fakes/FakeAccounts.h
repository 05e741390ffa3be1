#pragma once
// The user and group databases as a test describes them (POSIX): for the length of a scope
// the write rule asks this table instead of the system.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/posix/WriteRule.h"

class FakeAccounts {
 public:
  struct User {
    uid_t uid;
    std::string name;
    gid_t primaryGroup;
  };
  struct Group {
    gid_t gid;
    std::string name;
    std::vector<std::string> members;  // the member list, by name
  };

  FakeAccounts(std::vector<User> users, std::vector<Group> groups)
      : users_(std::move(users)), groups_(std::move(groups)) {
    platform::AccountCalls& calls = platform::SystemAccountCalls();
    calls.primaryGroupOf = [this](uid_t uid) -> std::optional<gid_t> {
      if (const User* user = UserOf(uid)) return user->primaryGroup;
      return std::nullopt;
    };
    calls.groupName = [this](gid_t gid) {
      for (const Group& group : groups_)
        if (group.gid == gid) return group.name;
      return std::to_string(gid);
    };
    calls.userName = [this](uid_t uid) {
      const User* user = UserOf(uid);
      return user != nullptr ? user->name : std::to_string(uid);
    };
    calls.otherMemberOf = [this](gid_t gid, uid_t owner) -> std::optional<std::string> {
      const User* ownerUser = UserOf(owner);
      for (const Group& group : groups_)
        if (group.gid == gid)
          for (const std::string& member : group.members)
            if (ownerUser == nullptr || member != ownerUser->name) return member;
      for (const User& user : users_)
        if (user.primaryGroup == gid && user.uid != owner) return user.name;
      return std::nullopt;
    };
  }
  ~FakeAccounts() { platform::SystemAccountCalls() = platform::RealAccountCalls(); }
  FakeAccounts(const FakeAccounts&) = delete;
  FakeAccounts& operator=(const FakeAccounts&) = delete;

 private:
  const User* UserOf(uid_t uid) const {
    for (const User& user : users_)
      if (user.uid == uid) return &user;
    return nullptr;
  }
  std::vector<User> users_;
  std::vector<Group> groups_;
};
