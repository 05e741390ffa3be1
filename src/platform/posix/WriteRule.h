#pragma once
// The one rule by which this user's programs trust a file or folder that decides what runs as
// this user or where its record goes (job files, the job folder, the last-run store, the
// folder that holds it, every folder of the user's copy): nobody else may change it.
// - It is this user's, or root's where root's is accepted.
// - Others may never write it.
// - Its group may write it only when that group is the owner's own private group: the owner's
//   primary group, with no other user in it. Per-user groups with umask 002 are the default
//   on Debian, Ubuntu and Fedora, and such a group write lets nobody else in.
// - A link is followed only where it is this user's or root's and sits in a folder that
//   passes the rule (people move ~/.local/state to another disk with a link).

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Who is who, as the rule asks it: the system's user and group databases (through NSS), or
// a test's table in their place.
struct AccountCalls {
  // The primary group of `user`; nothing when the system knows no such user.
  std::function<std::optional<gid_t>(uid_t user)> primaryGroupOf;
  // The name of `group`, or its number when it has none.
  std::function<std::string(gid_t group)> groupName;
  // The name of `user`, or its number when it has none.
  std::function<std::string(uid_t user)> userName;
  // The name of a user other than `owner` who is in `group` (in its member list, or whose
  // primary group it is); nothing when there is none.
  std::function<std::optional<std::string>(gid_t group, uid_t owner)> otherMemberOf;
};
// The calls in use; they start out as the system's.
AccountCalls& SystemAccountCalls();
const AccountCalls& RealAccountCalls();

// How the rule speaks of what it looks at, and whose it may be.
struct RuleSubject {
  const char* it = "it";     // "it", or "its folder" for the folder of a file named
  bool rootsAccepted = true;  // root's is trusted as this user's own
  bool showMode = false;      // others' write says the mode ("(mode 0777)")
};

// Why what `status` describes breaks the rule (followed through any link: the link itself
// is judged by UnsafeLinkReason), or nothing when it passes: "it belongs to another user
// (uid N)", "other users may write it", "group "staff" may write it, and user "ann" is in
// that group".
std::optional<std::string> WhyOthersMayChange(const struct stat& status, const RuleSubject& subject);

// Why the link that `link` describes (lstat) must not be followed, or nothing when it is no
// link or is this user's or root's. Its folder is judged apart, by WhyOthersMayChange.
std::optional<std::string> UnsafeLinkOwner(const struct stat& link);

// This program's effective user, asked once.
uid_t ThisUser();

}  // namespace platform
