// The program's folder as this user sees it: the real folder with the user's own copy laid
// over it, where the scheduler reads its job files and store and saves its store when the
// folder refuses it.

#include "app/FolderView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TestSupport.h"
#endif

#include "SchedulerFixture.h"
#include "app/JobFolderWalk.h"
#include "app/TForm1.h"
#include "fakes/ErrorMessage.h"
#include "fakes/FileFaults.h"
#include "foundation/Exception.h"
#include "platform/Files.h"

namespace {

std::string JobText(const std::string& cmd, const std::string& time = "14:30:00") {
  return "do_schedule=1,days=1111111,time=" + time + ",cmd=" + cmd;
}

class UserCopy : public SchedulerFixture {
 protected:
  UserCopy() {
    // The copy lies in folders that do not exist yet, as under a new user's profile.
    state.program.copy = folder.PathOf("profile") + sep + "store" + sep;
  }

  // Writes a job file into the user's copy of "Backup Jobs".
  void WriteCopiedJob(const std::string& name, const std::string& schedule,
                      int lines = kScheduleLine) {
    std::filesystem::create_directories(state.Jobs().copy);
    folder.Write(CopyRelative(state.Jobs().copy + name), JobFileText(schedule, lines));
  }
  std::string CopyRelative(const std::string& path) const {
    return path.substr(folder.Path().size());
  }
  std::string CopyStoreText() const {
    return folder.Read(CopyRelative(state.program.copy + StoreFileName));
  }

  // One tick of the scheduler's timer at `hour:minute:second` of the clock's day.
  void TickAt(int hour, int minute, int second) {
    clock.SetTimeOfDay(hour, minute, second);
    shell.Tick();
  }

  const std::string sep{platform::kPathSeparator};
#ifndef _WIN32
  // The copy lies in the user's state folder, as the system names it.
  const testsupport::ScopedEnvironment stateFolder{"XDG_STATE_HOME", folder.PathOf("profile")};
#endif
};

TEST_F(UserCopy, AStoreTheFolderRefusesIsSavedInTheUsersCopyAndReadFromThereAfter) {
  WriteJob("a.hvj", JobText("backup.cmd"));
  const RefusedFolder refused(state.ExeDir());
  {
    TForm1 form(context);
    TickAt(14, 30, 1);
    EXPECT_EQ(shell.boxes, std::vector<std::string>{});
    EXPECT_EQ(launcher.started, std::vector<std::string>{"backup.cmd"});
    EXPECT_EQ(CopyStoreText(), "backup.cmd=12/9/2026 2:30:00 PM\r\n");
    EXPECT_FALSE(platform::FileExists(state.ExeDir() + StoreFileName));
#ifndef _WIN32
    for (const std::string& made : {state.program.copy, folder.PathOf("profile")}) {
      struct stat status;
      ASSERT_EQ(stat(made.c_str(), &status), 0) << made;
      EXPECT_EQ(status.st_mode & 0777, 0700u) << made;  // the user's alone
    }
#endif
  }
  // A scheduler started again within the five minutes reads the copy and starts nothing twice.
  SchedState again = InitializeSched_main(exePath);
  again.program.copy = state.program.copy;
  EXPECT_EQ(again.StorePath(), state.program.copy + StoreFileName);
  SchedContext restarted{again, shell, clock, mutexes, launcher, autostart, exePath};
  TForm1 form(restarted);
  TickAt(14, 31, 0);
  EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(UserCopy, OnceTheCopyHoldsTheStoreSavesGoThereEvenWhereTheFolderWouldTakeThem) {
  folder.Write(CopyRelative(state.program.copy + StoreFileName),
               "old.cmd=12/1/2026 2:30:00 PM\r\n");
  state.LastRunStore.Append("new.cmd=12/9/2026 2:30:00 PM");
  SaveLinesInto(state.LastRunStore, state.program, StoreFileName);
  EXPECT_EQ(CopyStoreText(), "new.cmd=12/9/2026 2:30:00 PM\r\n");
  EXPECT_FALSE(platform::FileExists(state.ExeDir() + StoreFileName));
}

TEST_F(UserCopy, ASaveThatFailsNamesThePathItFailedAt) {
  state.LastRunStore.Append("x.cmd=12/9/2026 2:30:00 PM");
  const auto saveError = [&] {
    return MessageOf<EFCreateError>(
        [&] { SaveLinesInto(state.LastRunStore, state.program, StoreFileName); });
  };
  {
    // The copy refuses too: the error names the copy, where the save was last tried.
    std::filesystem::create_directories(state.program.copy);
    const RefusedFolder refused(state.ExeDir()), copyRefused(state.program.copy);
    EXPECT_EQ(saveError(), "Cannot create file " + state.program.copy + StoreFileName);
    EXPECT_EQ(CopyStoreText(), "");
  }
  {
    // No copy named: the folder's refusal is the error.
    const RefusedFolder refused(state.ExeDir());
    state.program.copy.clear();
    EXPECT_EQ(saveError(), "Cannot create file " + state.ExeDir() + StoreFileName);
  }
}

TEST_F(UserCopy, AFailureOtherThanARefusalStaysTheErrorItIs) {
  state.LastRunStore.Append("x.cmd=12/9/2026 2:30:00 PM");
  const FileFaults fault(FileFaults::Call::Rename, 1);
  EXPECT_EQ(MessageOf<EFCreateError>(
                [&] { SaveLinesInto(state.LastRunStore, state.program, StoreFileName); }),
            "Cannot create file " + state.ExeDir() + StoreFileName);
  EXPECT_FALSE(platform::FolderExists(state.program.copy));
}

// The real folder's entries in their order, each one the copy also holds read from the copy
// in its place (even where the real one would fail), then the copy's own.
TEST_F(UserCopy, TheJobFolderIsTheRealOneWithTheCopysFilesOverIt) {
  WriteJob("a.hvj", JobText("a.cmd"));
  WriteJob("b.hvj", JobText("b-real.cmd"), 22);  // too short, but the copy's stands in its place
  WriteJob("d.hvj", JobText("d.cmd"));
  WriteCopiedJob("c.hvj", JobText("c.cmd"));
  WriteCopiedJob("b.hvj", JobText("b-copy.cmd"));
  std::vector<std::string> seen;
  WalkJobFolder(state.Jobs(), state.FolderExclusions, AfterAFailingFile::ReadOn,
                [&](const JobFolderEntry& entry) {
                  ASSERT_FALSE(entry.error) << entry.name;
                  seen.push_back(entry.name + " " + entry.schedule->Value("cmd"));
                });
  std::vector<std::string> realOrder;  // the order the file system lists them in
  WalkJobFolder(FolderView{state.JobsDir(), ""}, state.FolderExclusions, AfterAFailingFile::ReadOn,
                [&](const JobFolderEntry& entry) { realOrder.push_back(entry.name); });
  std::vector<std::string> expected;
  for (const std::string& name : realOrder)
    expected.push_back(name + (name == "b.hvj" ? " b-copy.cmd" : " " + name.substr(0, 1) + ".cmd"));
  expected.push_back("c.hvj c.cmd");
  EXPECT_EQ(seen, expected);
}

TEST_F(UserCopy, AJobFolderOnlyTheCopyHoldsIsListedAndItsJobsStart) {
  WriteCopiedJob("only.hvj", JobText("only.cmd"));
  ASSERT_FALSE(platform::FolderExists(state.JobsDir()));
  EXPECT_TRUE(state.Jobs().Exists());
  TForm1 form(context);
  TickAt(14, 30, 1);
  EXPECT_EQ(shell.boxes, std::vector<std::string>{});
  EXPECT_FALSE(shell.closed);
  EXPECT_EQ(launcher.started, std::vector<std::string>{"only.cmd"});
}

#ifndef _WIN32
TEST_F(UserCopy, AJobFileOfTheCopyPassesTheSameSafetyChecks) {
  WriteCopiedJob("open.hvj", JobText("open.cmd"));
  const std::string path = state.Jobs().copy + "open.hvj";
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  std::string error;
  WalkJobFolder(state.Jobs(), state.FolderExclusions, AfterAFailingFile::ReadOn,
                [&](const JobFolderEntry& entry) {
                  if (entry.error)
                    error = MessageOf<Exception>([&] { std::rethrow_exception(entry.error); });
                });
  EXPECT_EQ(error, "Unsafe job file " + path + ": other users may write it");
}

// Each lack of rights sends the store to the copy: a folder installed by root (EACCES), one
// that the system will not let this user change (EPERM), one mounted read-only (EROFS).
TEST_F(UserCopy, EachRefusalOfTheFolderSendsTheStoreToTheCopy) {
  for (const int error : {EACCES, EPERM, EROFS}) {
    SCOPED_TRACE(error);
    std::filesystem::remove_all(folder.PathOf("profile"));
    state.LastRunStore.RemoveAll();
    state.LastRunStore.Append("x.cmd=12/9/2026 2:30:00 PM");
    const RefusedFolder refused(state.ExeDir(), error);
    SaveLinesInto(state.LastRunStore, state.program, StoreFileName);
    EXPECT_EQ(CopyStoreText(), "x.cmd=12/9/2026 2:30:00 PM\r\n");
    EXPECT_FALSE(platform::FileExists(state.ExeDir() + StoreFileName));
  }
}

// A leftover of an earlier save that this user cannot replace (here a folder at the name the
// save picks for its temporary file) is no refusal of the folder: the store stays beside the
// program.
TEST_F(UserCopy, ALeftoverTemporaryFileKeepsTheStoreInTheFolder) {
  WriteJob("a.hvj", JobText("backup.cmd"));
  TForm1 form(context);
  {
    const PlantedAtTheTemporaryName leftover([](const std::string& at) {
      std::filesystem::create_directories(at);
      std::ofstream(at + "/leftover");
    });
    TickAt(14, 30, 1);
    EXPECT_TRUE(leftover.Path().starts_with(state.ExeDir() + StoreFileName + ".tmp."));
  }
  EXPECT_EQ(shell.boxes, std::vector<std::string>{});
  EXPECT_EQ(launcher.started, std::vector<std::string>{"backup.cmd"});
  EXPECT_EQ(StoreText(), "backup.cmd=12/9/2026 2:30:00 PM\r\n");
  EXPECT_FALSE(platform::FolderExists(state.program.copy));
}

// A copy whose folder others may write is not used: the save fails naming that folder, no
// store is written anywhere, and the job does not start.
TEST_F(UserCopy, ACopyThatOthersMayWriteIsNotUsed) {
  WriteJob("a.hvj", JobText("backup.cmd"));
  std::filesystem::create_directories(state.program.copy);
  const std::string open = state.program.copy.substr(0, state.program.copy.size() - 1);
  ASSERT_EQ(chmod(folder.PathOf("profile").c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  const RefusedFolder refused(state.ExeDir());
  TForm1 form(context);
  TickAt(14, 30, 1);
  EXPECT_EQ(shell.boxes, std::vector<std::string>{"Unsafe folder " + open +
                                                  ": other users may write it (mode 0777)"});
  EXPECT_EQ(launcher.started, std::vector<std::string>{});
  EXPECT_EQ(CopyStoreText(), "");
  EXPECT_EQ(StoreText(), "");
}

// The store decides which jobs start: wherever it is read from, it passes the rule of job
// files, and start-up ends with the reason when it does not.
TEST_F(UserCopy, AStoreThatOthersMayWriteIsRefusedWhereverItIsRead) {
  for (const bool inCopy : {false, true}) {
    SCOPED_TRACE(inCopy ? "the copy's" : "the folder's");
    const std::string path = (inCopy ? state.program.copy : state.ExeDir()) + StoreFileName;
    std::filesystem::create_directories(state.program.copy);
    folder.Write(CopyRelative(path), "backup.cmd=12/9/2026 2:30:00 PM\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(MessageOf([&] { TForm1 form(context); }),
              "Unsafe last-run store " + path + ": other users may write it");
    EXPECT_EQ(state.LastRunStore.LineCount(), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    TForm1 form(context);
    EXPECT_EQ(state.LastRunStore.LineCount(), 1);
    state.LastRunStore.RemoveAll();
  }
}
#endif

}  // namespace
