// The file backend when the system fails it after the file was opened: a failing disk or a
// share that drops in the middle of a read, a full disk while writing.

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "TestSupport.h"
#include "fakes/ErrorMessage.h"
#include "fakes/FileFaults.h"
#include "fakes/TempFolder.h"

namespace {

using platform::ReadOutcome;
using platform::SaveOutcome;

// The names in the folder, sorted: what a save leaves behind.
std::vector<std::string> EntriesOf(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Root()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whatever read fails, before the end or the one that would find the end, the outcome is a
// failure and no bytes: a shortened file must never pass for the whole one.
TEST(ReadWholeFile, EveryReadThatFailsAfterTheOpenFailsTheWholeRead) {
  TempFolder folder;
  for (const std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{200'000}}) {
    const std::string bytes(size, 'x');
    const std::string path = folder.Write("file" + std::to_string(size), bytes);
    int reads = 0;
    {
      const FileFaults none(FileFaults::Call::Read, 0);
      const platform::FileContents whole = platform::ReadWholeFile(path);
      ASSERT_EQ(whole.outcome, ReadOutcome::Read);
      EXPECT_EQ(whole.bytes, bytes);
      reads = none.Calls();
    }
    ASSERT_GE(reads, size > 0 ? 2 : 1);  // the data, then the end
    for (int failing = 1; failing <= reads; ++failing) {
      SCOPED_TRACE(std::to_string(size) + " bytes, read " + std::to_string(failing) + " fails");
      const FileFaults fault(FileFaults::Call::Read, failing);
      const platform::FileContents contents = platform::ReadWholeFile(path);
      EXPECT_EQ(contents.outcome, ReadOutcome::ReadFailed);
      EXPECT_EQ(contents.bytes, "");
    }
  }
  EXPECT_EQ(platform::ReadWholeFile(folder.PathOf("missing")).outcome, ReadOutcome::CannotOpen);
}

// A save that fails at any step leaves the previous file whole and no temporary file.
TEST(ReplaceWholeFile, AFailedStepLeavesThePreviousFileAndNoTemporary) {
  struct Case {
    const char* label;
    FileFaults::Call call;
    SaveOutcome expected;
  };
  const Case cases[] = {
      {"the write fails (disk full)", FileFaults::Call::Write, SaveOutcome::ShortWrite},
      {"the flush to the disk fails", FileFaults::Call::Flush, SaveOutcome::ShortWrite},
      {"putting the new file in place fails", FileFaults::Call::Rename, SaveOutcome::CannotCreate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::string path = folder.Write("store.dat", "previous\r\n");
    {
      const FileFaults fault(c.call, 1);
      EXPECT_EQ(platform::ReplaceWholeFile(path, "new\r\n"), c.expected);
      EXPECT_EQ(fault.Calls(), 1);
    }
    EXPECT_EQ(folder.Read("store.dat"), "previous\r\n");
    EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"store.dat"});
  }
}

TEST(UnsafeToRunReason, AJobFileOfTheUsersOwnIsSafe) {
  TempFolder folder;
  const std::string path = folder.Write("job.hvj", "line\r\n");
#ifndef _WIN32
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
#endif
  EXPECT_EQ(platform::UnsafeToRunReason(path), std::nullopt);
  EXPECT_EQ(platform::UnsafeToRunReason(folder.PathOf("missing.hvj")), std::nullopt);
}

}  // namespace

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "fakes/FakeAccounts.h"
#include "platform/posix/FileCalls.h"

namespace {

int interruptedReads = 0;

// A signal that arrives during a read interrupts it; the read is simply made again.
ssize_t InterruptedEveryOtherTime(int fd, void* buffer, size_t size) {
  if (++interruptedReads % 2 == 1) return errno = EINTR, -1;
  return platform::RealFileCalls().read(fd, buffer, size);
}

TEST(ReadWholeFile, AnInterruptedReadIsMadeAgain) {
  TempFolder folder;
  const std::string bytes(200'000, 'y');
  const std::string path = folder.Write("file", bytes);
  platform::SystemFileCalls().read = InterruptedEveryOtherTime;
  const platform::FileContents contents = platform::ReadWholeFile(path);
  platform::SystemFileCalls() = platform::RealFileCalls();
  EXPECT_EQ(contents.outcome, ReadOutcome::Read);
  EXPECT_EQ(contents.bytes, bytes);
  EXPECT_GT(interruptedReads, 2);
}

// The calls of a save, in order, as the table of system calls sees them.
std::vector<std::string>* saveCalls = nullptr;
ssize_t RecordWrite(int fd, const void* buffer, size_t size) {
  saveCalls->push_back("write");
  return platform::RealFileCalls().write(fd, buffer, size);
}
int RecordFsync(int fd) {
  struct stat status;
  fstat(fd, &status);
  saveCalls->push_back(S_ISDIR(status.st_mode) ? "flush folder" : "flush file");
  return platform::RealFileCalls().fsync(fd);
}
int RecordRename(int fromFolder, const char* from, int toFolder, const char* to) {
  saveCalls->push_back("rename");
  return platform::RealFileCalls().renameat(fromFolder, from, toFolder, to);
}

// The folder is flushed after the rename, so that the rename survives a power cut.
TEST(ReplaceWholeFile, WritesFlushesRenamesThenFlushesTheFolder) {
  TempFolder folder;
  const std::string path = folder.Write("store.dat", "previous\r\n");
  std::vector<std::string> calls;
  saveCalls = &calls;
  platform::FileCalls& table = platform::SystemFileCalls();
  table.write = RecordWrite;
  table.fsync = RecordFsync;
  table.renameat = RecordRename;
  const SaveOutcome outcome = platform::ReplaceWholeFile(path, "new\r\n");
  table = platform::RealFileCalls();
  EXPECT_EQ(outcome, SaveOutcome::Saved);
  EXPECT_EQ(calls, (std::vector<std::string>{"write", "flush file", "rename", "flush folder"}));
}

// Each step failing: before the rename the previous file stays; once the new file is in
// place a failing folder flush still counts as saved (the job must start; only the rename's
// survival of a power cut is less certain).
TEST(ReplaceWholeFile, EachStepFailingGivesItsOutcome) {
  struct Case {
    const char* label;
    FileFaults::Call call;
    int failing;
    SaveOutcome expected;
    const char* contents;
  };
  const Case cases[] = {
      {"write", FileFaults::Call::Write, 1, SaveOutcome::ShortWrite, "previous\r\n"},
      {"flush file", FileFaults::Call::Flush, 1, SaveOutcome::ShortWrite, "previous\r\n"},
      {"rename", FileFaults::Call::Rename, 1, SaveOutcome::CannotCreate, "previous\r\n"},
      {"flush folder", FileFaults::Call::Flush, 2, SaveOutcome::Saved, "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::string path = folder.Write("store.dat", "previous\r\n");
    {
      const FileFaults fault(c.call, c.failing);
      EXPECT_EQ(platform::ReplaceWholeFile(path, "new\r\n"), c.expected);
      EXPECT_EQ(fault.Calls(), c.failing);
    }
    EXPECT_EQ(folder.Read("store.dat"), c.contents);
    EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"store.dat"});
  }
}

// What anyone put beside the file, at the very name the save picks for its temporary file, is
// left alone: a link is not written through (nor does the file become the link), and a
// leftover that this user cannot replace stands in no save's way.
TEST(ReplaceWholeFile, WhatLiesBesideTheFileIsLeftAlone) {
  struct Case {
    const char* label;
    void (*plant)(const TempFolder& folder, const std::string& at);
  };
  const Case cases[] = {
      {"a link to another file of the user's",
       [](const TempFolder& folder, const std::string& at) {
         ASSERT_EQ(symlink(folder.PathOf("victim.txt").c_str(), at.c_str()), 0);
       }},
      {"a dangling link",
       [](const TempFolder& folder, const std::string& at) {
         ASSERT_EQ(symlink(folder.PathOf("nowhere.txt").c_str(), at.c_str()), 0);
       }},
      {"a leftover that cannot be replaced (a folder)",
       [](const TempFolder&, const std::string& at) { ASSERT_EQ(mkdir(at.c_str(), 0755), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::string path = folder.Write("store.dat", "previous\r\n");
    folder.Write("victim.txt", "the user's own\n");
    {
      const PlantedAtTheTemporaryName planted(
          [&](const std::string& at) { c.plant(folder, at); });
      for (int save = 0; save < 2; ++save)
        ASSERT_EQ(platform::ReplaceWholeFile(path, "new\r\n"), SaveOutcome::Saved);
      ASSERT_TRUE(planted.Path().starts_with(path + ".tmp.")) << planted.Path();
    }
    EXPECT_EQ(folder.Read("victim.txt"), "the user's own\n");
    EXPECT_FALSE(platform::FileExists(folder.PathOf("nowhere.txt")));
    struct stat status;
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(folder.Read("store.dat"), "new\r\n");
    EXPECT_EQ(EntriesOf(folder).size(), 3u);  // the file, the victim, what was planted
  }
}

// The temporary file is opened as a new file that is no link, under a name of random letters
// and digits; a name that is taken is followed by another.
std::vector<std::string>* creates = nullptr;
int takenNames = 0;
int TakenThenReal(int folder, const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) == 0) return platform::RealFileCalls().openat(folder, path, flags, mode);
  creates->push_back(path);
  EXPECT_EQ(flags & (O_EXCL | O_NOFOLLOW), O_EXCL | O_NOFOLLOW);
  if (static_cast<int>(creates->size()) <= takenNames) return errno = EEXIST, -1;
  return platform::RealFileCalls().openat(folder, path, flags, mode);
}

TEST(ReplaceWholeFile, ATakenTemporaryNameIsFollowedByAnother) {
  struct Case {
    int taken;
    SaveOutcome expected;
    std::size_t tries;
  };
  for (const Case c : {Case{0, SaveOutcome::Saved, 1}, Case{3, SaveOutcome::Saved, 4},
                       Case{1000, SaveOutcome::CannotCreate, 100}}) {
    SCOPED_TRACE(c.taken);
    TempFolder folder;
    const std::string path = folder.Write("store.dat", "previous\r\n");
    std::vector<std::string> names;
    creates = &names;
    takenNames = c.taken;
    platform::SystemFileCalls().openat = TakenThenReal;
    const SaveOutcome outcome = platform::ReplaceWholeFile(path, "new\r\n");
    platform::SystemFileCalls() = platform::RealFileCalls();
    EXPECT_EQ(outcome, c.expected);
    ASSERT_EQ(names.size(), c.tries);
    for (const std::string& name : names) {
      const std::string random = name.substr(std::min(name.size(), (path + ".tmp.").size()));
      EXPECT_TRUE(name.starts_with(path + ".tmp.") && random.size() == 10 &&
                  std::all_of(random.begin(), random.end(),
                              [](unsigned char c) { return std::isalnum(c) != 0; }))
          << name;
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"store.dat"});
  }
}

// The file keeps the mode it has always had, 0666 under the umask, but for others' write,
// which even a umask of 0 does not give: the store would then be refused when read.
TEST(ReplaceWholeFile, TheFileHasTheModeTheUmaskGivesButNeverOthersWrite) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{0}}) {
    TempFolder folder;
    const std::string path = folder.PathOf("store.dat");
    const mode_t old = umask(mask);
    const SaveOutcome outcome = platform::ReplaceWholeFile(path, "new\r\n");
    umask(old);
    ASSERT_EQ(outcome, SaveOutcome::Saved);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0664 & ~mask) << std::oct << mask;
  }
}

// Each lack of rights that a folder gives is its refusal, where the user's copy may take the
// file; any other failure to create the file stays what it is.
TEST(ReplaceWholeFile, ARefusalIsTheFoldersLackOfRights) {
  struct Case {
    int error;
    SaveOutcome expected;
  };
  for (const Case c : {Case{EACCES, SaveOutcome::Refused}, Case{EPERM, SaveOutcome::Refused},
                       Case{EROFS, SaveOutcome::Refused}, Case{ENOSPC, SaveOutcome::CannotCreate},
                       Case{EIO, SaveOutcome::CannotCreate}}) {
    SCOPED_TRACE(std::strerror(c.error));
    TempFolder folder;
    const std::string path = folder.Write("store.dat", "previous\r\n");
    const RefusedFolder refused(folder.Path(), c.error);
    EXPECT_EQ(platform::ReplaceWholeFile(path, "new\r\n"), c.expected);
    EXPECT_EQ(folder.Read("store.dat"), "previous\r\n");
  }
}

// A job file's command runs as the user: a file or folder that someone else could have
// written is refused, with the reason.
struct SafetyCase {
  const char* label;
  mode_t folderMode, fileMode;
  std::optional<std::string> reason;
};

void ExpectReasons(const SafetyCase* cases, std::size_t count, uid_t folderOwner, uid_t fileOwner) {
  for (std::size_t i = 0; i < count; ++i) {
    const SafetyCase& c = cases[i];
    SCOPED_TRACE(c.label);
    TempFolder scratch;
    const std::string folder = scratch.PathOf("Backup Jobs");
    const std::string path = scratch.Write("Backup Jobs/job.hvj", "line\r\n");
    ASSERT_EQ(chown(path.c_str(), fileOwner, fileOwner), 0);
    ASSERT_EQ(chown(folder.c_str(), folderOwner, folderOwner), 0);
    ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    EXPECT_EQ(platform::UnsafeToRunReason(path), c.reason);
    // The halves that a reader of many files of the folder uses: the folder once, then each
    // file without it.
    const std::optional<std::string> ofFile =
        platform::UnsafeToRunReason(path, platform::FolderCheck::AlreadyFoundSafe);
    EXPECT_EQ(ofFile ? ofFile : platform::UnsafeFolderReason(path), c.reason);
    // The same through the open file and the folder looked at once.
    const platform::InputFile opened(path);
    const std::optional<std::string> ofOpened = opened.UnsafeToRunReason();
    EXPECT_EQ(ofOpened ? ofOpened : platform::LookAtFolderOf(path).unsafeReason, c.reason);
  }
}

TEST(UnsafeToRunReason, WhatOthersMayWriteIsRefusedAndGroupWriteIsAllowed) {
  const SafetyCase cases[] = {
      {"private", 0700, 0600, std::nullopt},
      {"readable by all", 0755, 0644, std::nullopt},
      {"the group may write both", 0775, 0664, std::nullopt},
      {"others may write the file", 0755, 0646, "other users may write it"},
      {"others may write the folder", 0757, 0644, "other users may write its folder"},
      {"others may write the sticky folder", 01777, 0644, "other users may write its folder"},
      {"others may write both", 0777, 0666, "other users may write it"},
  };
  ExpectReasons(cases, std::size(cases), geteuid(), geteuid());
}

TEST(UnsafeToRunReason, AFileFolderOrLinkOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const SafetyCase ofAnother[] = {{"the file", 0755, 0644, "it belongs to another user (uid 1)"}};
  ExpectReasons(ofAnother, 1, 0, 1);
  const SafetyCase inAnothers[] = {
      {"the folder", 0755, 0644, "its folder belongs to another user (uid 1)"}};
  ExpectReasons(inAnothers, 1, 1, 0);

  // A link that another user put in a folder open to all leads wherever they chose.
  TempFolder scratch;
  const std::string path = scratch.Write("job.hvj", "line\r\n");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 01777), 0);
  const std::string link = scratch.PathOf("link.hvj");
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), 1, 1), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(link), "it is a link that belongs to another user (uid 1)");
}

// What is not a regular file is no job file: a named pipe would hold a plain open for good.
TEST(UnsafeToRunReason, WhatIsNotARegularFileIsRefused) {
  TempFolder scratch;
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string pipe = scratch.PathOf("pipe.hvj");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(pipe), "it is not a regular file");
  const platform::InputFile opened(pipe);  // does not wait for a writer
  ASSERT_TRUE(opened.IsOpen());
  EXPECT_EQ(opened.UnsafeToRunReason(), "it is not a regular file");
  EXPECT_EQ(platform::UnsafeToRunReason("/dev/null"), "it is not a regular file");
}

// Root may own what any user runs: a file of root's, in a folder of root's, is safe for all.
TEST(UnsafeToRunReason, AFileOfRootIsSafe) {
  EXPECT_EQ(platform::UnsafeToRunReason("/etc/passwd"), std::nullopt);
}

// Through a link of the user's own, the file it leads to is what counts.
TEST(UnsafeToRunReason, ALinkIsFollowedToTheFile) {
  TempFolder scratch;
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string target = scratch.Write("elsewhere.txt", "line\r\n");
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  const std::string link = scratch.PathOf("job.hvj");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(platform::UnsafeToRunReason(link), "other users may write it");
}

// The user's copy of a folder is used only when every folder of it, from the state folder
// down, is this user's alone to write: else anyone could put a store or a job file there or
// take the copy over. The first one that is not is named, and nothing is made below it.
TEST(MakeFolders, AFolderOfTheCopyThatOthersCouldReachStopsTheCopy) {
  struct Case {
    const char* label;
    const char* folder;  // below the state folder; "" for the state folder itself
    void (*change)(const std::string& folder);
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"readable by all", "harbovale-scheduler",
       [](const std::string& f) { ASSERT_EQ(chmod(f.c_str(), 0755), 0); }, std::nullopt},
      {"the user's own group may write it", "harbovale-scheduler/opt",
       [](const std::string& f) { ASSERT_EQ(chmod(f.c_str(), 0775), 0); }, std::nullopt},
      {"a shared group may write it", "harbovale-scheduler/opt",
       [](const std::string& f) {
         ASSERT_EQ(chown(f.c_str(), geteuid(), 50), 0);
         ASSERT_EQ(chmod(f.c_str(), 0775), 0);
       },
       "group \"staff\" may write it, and user \"ann\" is in that group"},
      {"others may write it", "harbovale-scheduler",
       [](const std::string& f) { ASSERT_EQ(chmod(f.c_str(), 0757), 0); },
       "other users may write it (mode 0757)"},
      {"others may write it, sticky", "harbovale-scheduler",
       [](const std::string& f) { ASSERT_EQ(chmod(f.c_str(), 01777), 0); },
       "other users may write it (mode 1777)"},
      {"a link to a folder of the user's", "harbovale-scheduler/opt",
       [](const std::string& f) {
         ASSERT_EQ(rename(f.c_str(), (f + "-elsewhere").c_str()), 0);
         ASSERT_EQ(symlink((f + "-elsewhere").c_str(), f.c_str()), 0);
       },
       "it is a link"},
      {"the state folder open to others", "",
       [](const std::string& f) { ASSERT_EQ(chmod(f.c_str(), 0777), 0); },
       "other users may write it (mode 0777)"},
      {"the state folder a link to a folder of the user's", "",
       [](const std::string& f) {
         ASSERT_EQ(rename(f.c_str(), (f + "-elsewhere").c_str()), 0);
         ASSERT_EQ(symlink((f + "-elsewhere").c_str(), f.c_str()), 0);
       },
       std::nullopt},
  };
  const FakeAccounts accounts({{geteuid(), "me", getegid()}, {4321, "ann", 4321}},
                              {{50, "staff", {"ann"}}, {getegid(), "me", {}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder scratch;
    const std::string state = scratch.PathOf("state");
    const testsupport::ScopedEnvironment stateHome("XDG_STATE_HOME", state);
    const std::string copy = platform::UserCopyOfFolder("/opt/harbovale/");
    ASSERT_EQ(copy, state + "/harbovale-scheduler/opt/harbovale/");
    ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
    const std::string changed = *c.folder ? state + "/" + c.folder : state;
    std::filesystem::create_directories(changed);
    c.change(changed);
    if (!c.reason) {
      EXPECT_TRUE(platform::MakeFolders(copy));
      EXPECT_TRUE(platform::FolderExists(copy));
      continue;
    }
    EXPECT_EQ(MessageOf([&] { platform::MakeFolders(copy); }),
              "Unsafe folder " + changed + ": " + *c.reason);
    EXPECT_FALSE(platform::FolderExists(changed + "/harbovale")) << "made below it";
  }
}

TEST(MakeFolders, AFolderOfAnotherUserStopsTheCopy) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  TempFolder scratch;
  const std::string state = scratch.PathOf("state");
  const testsupport::ScopedEnvironment stateHome("XDG_STATE_HOME", state);
  std::filesystem::create_directories(state + "/harbovale-scheduler");
  ASSERT_EQ(chmod(state.c_str(), 0700), 0);
  ASSERT_EQ(chmod((state + "/harbovale-scheduler").c_str(), 0700), 0);
  ASSERT_EQ(chown((state + "/harbovale-scheduler").c_str(), 1, 1), 0);
  EXPECT_EQ(
      MessageOf([&] { platform::MakeFolders(platform::UserCopyOfFolder("/opt/harbovale/")); }),
      "Unsafe folder " + state + "/harbovale-scheduler: it belongs to another user (uid 1)");
  // The state folder itself as well.
  ASSERT_EQ(chown(state.c_str(), 1, 1), 0);
  EXPECT_EQ(
      MessageOf([&] { platform::MakeFolders(platform::UserCopyOfFolder("/opt/harbovale/")); }),
      "Unsafe folder " + state + ": it belongs to another user (uid 1)");
}

// Only a copy in the state folder is this user's copy.
TEST(MakeFolders, AFolderOutsideTheStateFolderIsNoCopy) {
  TempFolder scratch;
  const testsupport::ScopedEnvironment stateHome("XDG_STATE_HOME", scratch.PathOf("state"));
  EXPECT_FALSE(platform::MakeFolders(scratch.PathOf("elsewhere/")));
  EXPECT_FALSE(platform::FolderExists(scratch.PathOf("elsewhere")));
}

}  // namespace
#endif

namespace {

// Where the system keeps this user's copy of a program folder, and how its folders are made.
TEST(UserCopyOfFolder, IsNamedAfterTheFolderInTheUsersOwnPlace) {
#ifdef _WIN32
  const std::string copy = platform::UserCopyOfFolder("C:\\Program Files\\Harbovale\\");
  EXPECT_TRUE(copy.ends_with("\\VirtualStore\\Program Files\\Harbovale\\")) << copy;
  EXPECT_EQ(copy[1], ':') << copy;  // under the user's local application data
  EXPECT_EQ(platform::UserCopyOfFolder("D:/Apps/Harbovale/"),
            copy.substr(0, copy.size() - std::string("Program Files\\Harbovale\\").size()) +
                "Apps\\Harbovale\\");
  EXPECT_EQ(platform::UserCopyOfFolder("\\\\server\\share\\Harbovale\\"), "");  // on no drive
#else
  using testsupport::ScopedEnvironment;
  const ScopedEnvironment home("HOME", "/home/me");
  {
    const ScopedEnvironment state("XDG_STATE_HOME", "/var/state/me");
    EXPECT_EQ(platform::UserCopyOfFolder("/opt/harbovale/"),
              "/var/state/me/harbovale-scheduler/opt/harbovale/");
  }
  // Unset, empty or relative: not a place to keep anything.
  for (const std::optional<std::string>& state :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/state")}) {
    const ScopedEnvironment unset("XDG_STATE_HOME", state);
    EXPECT_EQ(platform::UserCopyOfFolder("/opt/harbovale/"),
              "/home/me/.local/state/harbovale-scheduler/opt/harbovale/");
  }
  EXPECT_EQ(platform::UserCopyOfFolder("relative/"), "");
  const ScopedEnvironment noHome("HOME", std::nullopt);
  const ScopedEnvironment noState("XDG_STATE_HOME", std::nullopt);
  EXPECT_EQ(platform::UserCopyOfFolder("/opt/harbovale/"), "");
#endif
}

TEST(MakeFolders, MakesEveryMissingFolderOnTheWayForThisUserAlone) {
  TempFolder folder;
  const char sep = platform::kPathSeparator;
#ifndef _WIN32
  const testsupport::ScopedEnvironment state("XDG_STATE_HOME", folder.Path());
#endif
  const std::string deep = folder.Path() + "a" + sep + "b" + sep + "c" + sep;
  ASSERT_TRUE(platform::MakeFolders(deep));
  EXPECT_TRUE(platform::FolderExists(deep));
  EXPECT_TRUE(platform::MakeFolders(deep));  // made already
#ifndef _WIN32
  for (const std::string& made : {folder.Path() + "a", deep}) {
    struct stat status;
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
  }
#endif
  folder.Write("file", "x");
  EXPECT_FALSE(platform::MakeFolders(folder.PathOf("file") + sep + "inside" + sep));
}

}  // namespace
