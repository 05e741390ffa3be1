// The one rule by which files and folders are trusted with what runs as this user, against
// a user and group database of the test's own making.

#ifndef _WIN32
#include "platform/posix/WriteRule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "fakes/FakeAccounts.h"
#include "fakes/TempFolder.h"
#include "platform/Files.h"

namespace {

constexpr uid_t kOther = 4321;  // another user of the machine
constexpr gid_t kOwnGroup = 7000, kStaff = 50, kEmpty = 7001, kOthersOwn = 7002;

struct RuleCase {
  const char* label;
  mode_t type;  // S_IFREG, S_IFDIR, S_IFLNK
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::optional<std::string> reason;
};

FakeAccounts Accounts() {
  return FakeAccounts(
      {{platform::ThisUser(), "me", kOwnGroup}, {kOther, "ann", kOthersOwn}, {0, "root", 0}},
      {{kOwnGroup, "me", {}},
       {kStaff, "staff", {"me", "ann"}},
       {kEmpty, "backup", {}},
       {kOthersOwn, "ann", {}},
       {0, "root", {}}});
}

TEST(WriteRule, TrustsWhatOnlyThisUserCanChange) {
  const uid_t me = platform::ThisUser();
  const RuleCase cases[] = {
      {"private: only the owner may write", S_IFREG, me, kStaff, 0644, std::nullopt},
      {"the owner's private group with umask 002", S_IFDIR, me, kOwnGroup, 0775, std::nullopt},
      {"its file with umask 002", S_IFREG, me, kOwnGroup, 0664, std::nullopt},
      {"a shared group with another member", S_IFDIR, me, kStaff, 0775,
       "group \"staff\" may write it, and user \"ann\" is in that group"},
      {"a group that is another user's primary group", S_IFREG, me, kOthersOwn, 0664,
       "group \"ann\" may write it, and user \"ann\" is in that group"},
      {"a group with no member that is not the owner's own", S_IFDIR, me, kEmpty, 0770,
       "group \"backup\" may write it, and it is not the own group of user \"me\""},
      {"a shared group that may only read", S_IFDIR, me, kStaff, 0755, std::nullopt},
      {"others may write", S_IFREG, me, kOwnGroup, 0646, "other users may write it"},
      {"others may write, sticky", S_IFDIR, me, kOwnGroup, 01777, "other users may write it"},
      {"root's folder", S_IFDIR, 0, 0, 0755, std::nullopt},
      {"another user's", S_IFREG, kOther, kOthersOwn, 0644,
       "it belongs to another user (uid 4321)"},
  };
  const FakeAccounts accounts = Accounts();
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.label);
    struct stat status {};
    status.st_mode = c.type | c.mode;
    status.st_uid = c.owner;
    status.st_gid = c.group;
    EXPECT_EQ(platform::WhyOthersMayChange(status, platform::RuleSubject{}), c.reason);
  }
  // Said of the folder of a file named, and with its mode for a folder of the user's copy.
  struct stat shared {};
  shared.st_mode = S_IFDIR | 0775;
  shared.st_uid = me;
  shared.st_gid = kStaff;
  EXPECT_EQ(platform::WhyOthersMayChange(shared, platform::RuleSubject{"its folder"}),
            "group \"staff\" may write its folder, and user \"ann\" is in that group");
  shared.st_mode = S_IFDIR | 0777;
  EXPECT_EQ(platform::WhyOthersMayChange(shared, platform::RuleSubject{"it", false, true}),
            "other users may write it (mode 0777)");
  // Root's is the user's own only where the rule accepts it.
  if (me != 0) {
    shared.st_uid = 0;
    shared.st_mode = S_IFDIR | 0755;
    EXPECT_EQ(platform::WhyOthersMayChange(shared, platform::RuleSubject{"it", false}),
              "it belongs to another user (uid 0)");
  }
}

// A link is followed only where it is this user's or root's; the folder it sits in is judged
// by the rule like any other.
TEST(WriteRule, FollowsOnlyALinkOfThisUserOrRootInAFolderThatPasses) {
  const RuleCase links[] = {
      {"a link of this user's", S_IFLNK, platform::ThisUser(), kOwnGroup, 0777, std::nullopt},
      {"a link of root's", S_IFLNK, 0, 0, 0777, std::nullopt},
      {"a link of another user's", S_IFLNK, kOther, kOthersOwn, 0777,
       "it is a link that belongs to another user (uid 4321)"},
      {"no link", S_IFREG, kOther, kOthersOwn, 0644, std::nullopt},
  };
  for (const RuleCase& c : links) {
    SCOPED_TRACE(c.label);
    struct stat status {};
    status.st_mode = c.type | c.mode;
    status.st_uid = c.owner;
    EXPECT_EQ(platform::UnsafeLinkOwner(status), c.reason);
  }

  // The same through the files themselves: a link in a folder others may write is refused for
  // its folder, whoever's it is.
  const FakeAccounts accounts = Accounts();
  TempFolder scratch;
  const std::string target = scratch.Write("target.hvj", "line\r\n");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string mine = scratch.PathOf("mine.hvj");
  ASSERT_EQ(symlink(target.c_str(), mine.c_str()), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(mine), std::nullopt);
  TempFolder open;
  ASSERT_EQ(chmod(open.Path().c_str(), 01777), 0);
  const std::string inOpen = open.PathOf("job.hvj");
  ASSERT_EQ(symlink(target.c_str(), inOpen.c_str()), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(inOpen), "other users may write its folder");
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const std::string others = scratch.PathOf("others.hvj");
  ASSERT_EQ(symlink(target.c_str(), others.c_str()), 0);
  ASSERT_EQ(lchown(others.c_str(), kOther, kOther), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(others),
            "it is a link that belongs to another user (uid 4321)");
}

// The group of a file a job runs from, as the system keeps it: the group and its member are
// named so that the person knows what to change.
TEST(WriteRule, AJobFileInASharedGroupsFolderIsRefusedNamingAMember) {
  const FakeAccounts accounts = Accounts();
  TempFolder scratch;
  const std::string folder = scratch.PathOf("Backup Jobs");
  const std::string path = scratch.Write("Backup Jobs/job.hvj", "line\r\n");
  ASSERT_EQ(chown(folder.c_str(), geteuid(), kStaff), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0775), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(path),
            "group \"staff\" may write its folder, and user \"ann\" is in that group");
  ASSERT_EQ(chown(folder.c_str(), geteuid(), kOwnGroup), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(path), std::nullopt);
  ASSERT_EQ(chown(path.c_str(), geteuid(), kStaff), 0);
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(path),
            "group \"staff\" may write it, and user \"ann\" is in that group");
  const platform::InputFile opened(path);
  EXPECT_EQ(opened.UnsafeToRunReason(),
            "group \"staff\" may write it, and user \"ann\" is in that group");
}

}  // namespace
#endif
