// The user's copy written through the folders that were looked at (POSIX): each folder is
// opened from the one above it, and the store is created, put in place and removed in the
// last one held, so nothing swapped in by path meanwhile gets it.

#ifndef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "fakes/ErrorMessage.h"
#include "fakes/FileFaults.h"
#include "fakes/TempFolder.h"
#include "foundation/Exception.h"
#include "platform/Files.h"
#include "platform/posix/FileCalls.h"

namespace {

using platform::SaveOutcome;

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A state folder in a scratch folder, and the copy of /opt/harbovale/ in it.
struct Profile {
  TempFolder scratch;
  std::string state = scratch.PathOf("state");
  testsupport::ScopedEnvironment stateHome{"XDG_STATE_HOME", state};
  std::string copy = platform::UserCopyOfFolder("/opt/harbovale/");
};

// Another user's link in place of the state folder leads wherever they chose: it is refused,
// and nothing is written where it leads. So is a link of the user's own in a folder others may
// write, which anyone could have put there.
TEST(UserCopy, AStateFolderLinkThatIsNotTheUsersDoingIsRefused) {
  struct Case {
    const char* label;
    uid_t linkOwner;
    mode_t holderMode;
    std::string reason;
  };
  std::vector<Case> cases = {{"this user's link in a folder others may write", geteuid(), 01777,
                              "it is a link, and other users may write its folder (mode 1777)"}};
  if (geteuid() == 0)
    cases.push_back({"another user's link", 4321, 0755,
                     "it is a link that belongs to another user (uid 4321)"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Profile profile;
    const std::string behind = profile.scratch.PathOf("behind");
    ASSERT_EQ(mkdir(behind.c_str(), 0700), 0);
    ASSERT_EQ(symlink(behind.c_str(), profile.state.c_str()), 0);
    ASSERT_EQ(lchown(profile.state.c_str(), c.linkOwner, c.linkOwner), 0);
    ASSERT_EQ(chmod(profile.scratch.Path().c_str(), c.holderMode), 0);
    EXPECT_EQ(MessageOf([&] {
                platform::ReplaceWholeFileInCopy(profile.copy, "qelvarn.dat", "x=1\r\n");
              }),
              "Unsafe folder " + profile.state + ": " + c.reason);
    EXPECT_EQ(MessageOf([&] { platform::RefuseAnUnsafeCopy(profile.copy); }),
              "Unsafe folder " + profile.state + ": " + c.reason);
    EXPECT_EQ(NamesIn(behind), std::vector<std::string>{}) << "written behind the link";
    ASSERT_EQ(chmod(profile.scratch.Path().c_str(), 0700), 0);
  }
  // This user's link in a folder of the user's alone is followed.
  Profile own;
  const std::string behind = own.scratch.PathOf("behind");
  ASSERT_EQ(mkdir(behind.c_str(), 0700), 0);
  ASSERT_EQ(symlink(behind.c_str(), own.state.c_str()), 0);
  EXPECT_EQ(platform::ReplaceWholeFileInCopy(own.copy, "qelvarn.dat", "x=1\r\n"), SaveOutcome::Saved);
  EXPECT_EQ(testsupport::ReadFile(behind + "/harbovale-scheduler/opt/harbovale/qelvarn.dat"),
            "x=1\r\n");
}

// The copy's last folder is swapped for a link to another user's folder at the moment the
// temporary file is created: the record still lands in the folder that was looked at.
std::function<void()> swap;
int SwapThenOpen(int folder, const char* name, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0 && swap) {
    swap();
    swap = nullptr;
  }
  return platform::RealFileCalls().openat(folder, name, flags, mode);
}

TEST(UserCopy, AFolderSwappedAfterTheLookNeverGetsTheRecord) {
  Profile profile;
  const std::string elsewhere = profile.scratch.PathOf("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
  const std::string last = profile.copy.substr(0, profile.copy.size() - 1);
  const std::string moved = profile.scratch.PathOf("moved");
  swap = [&] {
    ASSERT_EQ(std::rename(last.c_str(), moved.c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), last.c_str()), 0);
  };
  platform::SystemFileCalls().openat = SwapThenOpen;
  const SaveOutcome outcome = platform::ReplaceWholeFileInCopy(profile.copy, "qelvarn.dat", "x=1\r\n");
  platform::SystemFileCalls() = platform::RealFileCalls();
  ASSERT_FALSE(swap) << "no temporary file was created";
  EXPECT_EQ(outcome, SaveOutcome::Saved);
  EXPECT_EQ(NamesIn(elsewhere), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(moved), std::vector<std::string>{"qelvarn.dat"});
}

// Whatever step fails, in the copy as beside the program, no temporary file is left.
TEST(UserCopy, NoTemporaryFileIsLeftOnAnyFailure) {
  struct Case {
    const char* label;
    FileFaults::Call call;
    int failing;
    SaveOutcome expected;
  };
  const Case cases[] = {
      {"the write", FileFaults::Call::Write, 1, SaveOutcome::ShortWrite},
      {"the flush of the file", FileFaults::Call::Flush, 1, SaveOutcome::ShortWrite},
      {"the rename", FileFaults::Call::Rename, 1, SaveOutcome::CannotCreate},
      {"the flush of the folder", FileFaults::Call::Flush, 2, SaveOutcome::Saved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Profile profile;
    ASSERT_TRUE(platform::MakeFolders(profile.copy));
    ASSERT_EQ(platform::ReplaceWholeFileInCopy(profile.copy, "qelvarn.dat", "old\r\n"),
              SaveOutcome::Saved);
    {
      const FileFaults fault(c.call, c.failing);
      EXPECT_EQ(platform::ReplaceWholeFileInCopy(profile.copy, "qelvarn.dat", "new\r\n"),
                c.expected);
    }
    EXPECT_EQ(NamesIn(profile.copy), std::vector<std::string>{"qelvarn.dat"});
  }
  // A refused folder of the copy: nothing is made below it, nothing is written.
  Profile refused;
  ASSERT_TRUE(platform::MakeFolders(refused.state + "/harbovale-scheduler/"));
  ASSERT_EQ(chmod((refused.state + "/harbovale-scheduler").c_str(), 0777), 0);
  EXPECT_THROW(platform::ReplaceWholeFileInCopy(refused.copy, "qelvarn.dat", "new\r\n"), Exception);
  EXPECT_EQ(NamesIn(refused.state + "/harbovale-scheduler"), std::vector<std::string>{});
}

}  // namespace
#endif
