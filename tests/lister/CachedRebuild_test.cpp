// What the rebuild keeps of the job files between rebuilds (JobFileCache), for the scheduler
// and the companion alike: a rebuild with what earlier rebuilds kept gives exactly what a
// rebuild reading every file gives, and opens only the files that changed.
#ifndef _WIN32

#include "app/JobFileCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/ErrorText.h"
#include "app/JobDiscovery.h"
#include "app/JobFolderWalk.h"
#include "app/SchedContext.h"
#include "fakes/FakeAutostart.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeLauncher.h"
#include "fakes/FakeMutexProbe.h"
#include "fakes/FakeShell.h"
#include "fakes/FileStamps.h"
#include "fakes/JobFiles.h"
#include "fakes/TempFolder.h"
#include "foundation/DateTimeFormat.h"
#include "lister/Survey.h"
#include "platform/posix/FileCalls.h"
#include "platform/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBackupApp = "HarbovaleBackupApp";

// A scheduler as the process entry builds one, with fakes for the system around it and the
// backup application running, so that every tick rebuilds.
struct Scheduler {
  Scheduler(const std::string& exePath, FakeClock& clock)
      : state(InitializeSched_main(exePath)),
        context{state, shell, clock, mutexes, launcher, autostart, exePath} {
    state.BackupAppMutexName = kBackupApp;
    mutexes.held.insert(kBackupApp);
  }

  // The job list the rebuild made, and what it raised.
  std::vector<std::string> Rebuild() {
    std::vector<std::string> outcome;
    try {
      DiscoverJobs(context);
    } catch (...) {
      outcome.push_back("error: " + CurrentErrorMessage());
    }
    for (int i = 0; i < state.JobList.LineCount(); ++i) outcome.push_back(state.JobList.Line(i));
    return outcome;
  }

  SchedState state;
  FakeShell shell;
  FakeMutexProbe mutexes;
  FakeLauncher launcher;
  FakeAutostart autostart;
  SchedContext context;
};

// What the companion shows of every entry, and the job list it foretells.
std::vector<std::string> Shown(const Survey& survey) {
  std::vector<std::string> shown = survey.jobList;
  if (survey.listingError) shown.push_back("listing: " + *survey.listingError);
  for (const SurveyRow& row : survey.rows) {
    std::string text = row.file + " " + std::string(StatusWord(row.status)) + " " + row.note;
    if (row.error) text += " error: " + row.error->text;
    if (row.heldBack) text += " held back by " + row.heldBack->by;
    if (row.schedule) text += " " + row.schedule->doSchedule + row.schedule->days + row.schedule->cmd;
    shown.push_back(text);
  }
  return shown;
}

// Every entry of a walk as the lister's walk hands it on.
std::vector<std::string> Walked(const FolderView& jobs, JobFileCache* cache, const FakeClock& clock) {
  std::vector<std::string> walked;
  const auto visit = [&](const JobFolderEntry& entry) {
    std::string text = entry.name + (entry.folder ? " folder" : "") +
                       (entry.afterFailure ? " after" : "");
    if (entry.error) {
      try {
        std::rethrow_exception(entry.error);
      } catch (...) {
        text += " error: " + CurrentErrorMessage();
      }
    }
    if (entry.reading) text += " " + entry.reading->text + (entry.reading->scheduled ? " +" : " -");
    if (entry.schedule) text += " " + entry.schedule->Text();
    walked.push_back(text);
  };
  try {
    if (cache)
      WalkJobFolder(jobs, "", AfterAFailingFile::ReadOn, *cache, clock, visit);
    else
      WalkJobFolder(jobs, "", AfterAFailingFile::ReadOn, visit);
  } catch (...) {
    walked.push_back("listing: " + CurrentErrorMessage());
  }
  return walked;
}

class JobFileCacheTest : public ::testing::Test {
 protected:
  JobFileCacheTest() {
    DateTimeFormat = DateTimeFormatSettings{};
    DateTimeFormat.shortDatePicture = "M/d/yyyy";
    fs::create_directories(folder.PathOf("Backup Jobs"));
    // The copy's folders as a save would make them: this user's alone.
    fs::create_directories(JobsCopy());
    for (fs::path at = JobsCopy(); at != profile.Root(); at = at.parent_path())
      fs::permissions(at, fs::perms::owner_all);
  }
  ~JobFileCacheTest() override { DateTimeFormat = DateTimeFormatSettings{}; }

  // The job folder of this user's copy.
  std::string JobsCopy() const {
    return platform::UserCopyOfFolder(folder.Path()) + "Backup Jobs";
  }

  std::uint64_t Now() const { return clock.FileTimeNow(); }

  // Writes `text` into the file `path` in place (the same file, truncated), dated now.
  void Overwrite(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    stamps.Stamp(path, Now(), Now());
  }

  TempFolder profile;
  const testsupport::ScopedEnvironment stateHome{"XDG_STATE_HOME", profile.PathOf("state")};
  TempFolder folder;
  std::string exePath = folder.PathOf("HarbovaleScheduler.exe");
  FakeClock clock{2026, 12, 9, 14, 29, 50};
  FileStamps stamps;
};

// Schedule lines of one length: a rewrite with another of them keeps the file's size. One
// fails to decode, one is off.
std::string LineOf(int variant) {
  const char digit = static_cast<char>('0' + variant % 10);
  switch (variant / 10 % 6) {
    case 4: return std::string("do_schedule=0,days=1111111,time=14:3") + digit + ":00,cmd=c.cmd";
    case 5: return std::string("do_schedule=1,days={111111,time=14:3") + digit + ":00,cmd=c.cmd";
    default: return std::string("do_schedule=1,days=1111111,time=14:3") + digit + ":00,cmd=c.cmd";
  }
}

int foldersRead = 0;  // readdir calls that reached a folder's end

dirent* CountingReaddir(DIR* dir) {
  dirent* entry = platform::RealFolderSearchCalls().readdir(dir);
  if (entry == nullptr) ++foldersRead;
  return entry;
}

// The modification and change times of a folder as the system keeps them, in nanoseconds.
std::pair<std::int64_t, std::int64_t> RealTimesOf(const std::string& folder) {
  struct stat status {};
  ::lstat(folder.c_str(), &status);
  const auto ns = [](const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; };
  return {ns(status.st_mtim), ns(status.st_ctim)};
}

// Random changes to both job folders, each followed by a rebuild that keeps what the last
// ones read and one that reads everything: the scheduler's, the lister's walk, and the
// companion's survey. The file system's clock and the rebuilds' clock stand still for several
// changes at a time, then move on by less or more than the file system's resolution; a
// folder is dated by them too whenever a name in it comes, goes or is renamed, so that a
// listing of a folder that did not change looks again at the names it found before.
TEST_F(JobFileCacheTest, GivesWhatReadingEveryFileGivesWhateverChanges) {
  std::mt19937 random(20261213);
  // Every pick in a statement of its own: arguments are evaluated in an order each compiler
  // chooses, and the sequence must be the same under every one.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> folders = {folder.PathOf("Backup Jobs"), JobsCopy()};
  const std::vector<std::string> names = {"a.hvj", "b.hvj", "c.hvj", "d.hvj", "e.hvj", "f.txt"};
  const auto pathOf = [&](int f, int n) { return folders[f] + "/" + names[n]; };

  Scheduler kept(exePath, clock);
  JobFileCache walkKept(JobFileCache::Keeps::TextsAndItems), surveyKept(JobFileCache::Keeps::TextsAndItems);
  int differentFromLast = 0;  // rebuilds whose result changed: the changes were seen at all
  std::size_t mostKept = 0;   // files kept at once: the cache was used at all,
  int rebuildsThatKept = 0;   // and often
  std::vector<std::string> last;
  for (const std::string& f : folders) stamps.Stamp(f, Now(), Now());
  platform::SystemFolderSearchCalls().readdir = CountingReaddir;
  int rebuildsThatListedAgain = 0;  // rebuilds that did not read the folders
  for (int step = 0; step < 600; ++step) {
    const std::pair<std::int64_t, std::int64_t> before[] = {RealTimesOf(folders[0]),
                                                            RealTimesOf(folders[1])};
    const int inFolder = pick(2);
    const std::string path = pathOf(inFolder, pick(static_cast<int>(names.size())));
    const bool exists = fs::exists(fs::symlink_status(path));
    std::error_code ignored;
    switch (pick(12)) {
      case 0: {  // a new file or a rewrite of another size
        fs::remove_all(path, ignored);
        const std::string line = LineOf(pick(60));
        Overwrite(path, JobFileText(line, pick(4) == 0 ? 20 : kScheduleLine));
        break;
      }
      case 1:  // gone
        fs::remove_all(path, ignored);
        break;
      case 2:
      case 3:  // rewritten in place, the same size
        if (!fs::is_regular_file(fs::symlink_status(path)) ||
            fs::file_size(path) != JobFileText(LineOf(0)).size())
          break;
        Overwrite(path, JobFileText(LineOf(pick(60))));
        break;
      case 4: {  // rewritten, its modification time put back (touch -r)
        if (!fs::is_regular_file(fs::symlink_status(path)) ||
            fs::file_size(path) != JobFileText(LineOf(0)).size())
          break;
        const std::uint64_t before = stamps.WriteTimeOf(path);
        Overwrite(path, JobFileText(LineOf(pick(60))));
        stamps.Stamp(path, before, Now());
        break;
      }
      case 5: {  // another file renamed over it
        const std::string written = path + ".new";
        Overwrite(written, JobFileText(LineOf(pick(60))));
        fs::remove_all(path, ignored);
        fs::rename(written, path);
        stamps.Stamp(path, stamps.WriteTimeOf(path), Now());
        break;
      }
      case 6:  // a folder, or a link to another job file, in its place
        fs::remove_all(path, ignored);
        if (pick(2) == 0) {
          fs::create_directory(path);
        } else {
          const int toFolder = pick(2);
          fs::create_symlink(pathOf(toFolder, pick(5)), path, ignored);
        }
        break;
      case 7:  // others may write it, or no longer
        if (!exists) break;
        ::chmod(path.c_str(), pick(3) == 0 ? 0666 : 0644);
        stamps.Stamp(path, stamps.WriteTimeOf(path), Now());
        break;
      case 8:  // another owner (where the tests may give one), or this user's again
        if (!exists || geteuid() != 0) break;
        if (::lchown(path.c_str(), pick(2) == 0 ? 4242 : 0, static_cast<gid_t>(-1)) == 0)
          stamps.Stamp(path, stamps.WriteTimeOf(path), Now());
        break;
      default:  // time passes: within the file system's resolution or beyond it
        clock.AdvanceMilliseconds(pick(2) == 0 ? 700 : 2'500);
    }
    for (int f = 0; f < 2; ++f)
      if (RealTimesOf(folders[f]) != before[f]) stamps.Stamp(folders[f], Now(), Now());
    SCOPED_TRACE("step " + std::to_string(step));

    const int foldersReadBefore = foldersRead;
    const std::vector<std::string> scheduler = kept.Rebuild();
    if (foldersRead == foldersReadBefore) ++rebuildsThatListedAgain;
    ASSERT_EQ(scheduler, Scheduler(exePath, clock).Rebuild());
    ASSERT_EQ(Walked(kept.state.Jobs(), &walkKept, clock), Walked(kept.state.Jobs(), nullptr, clock));
    ASSERT_EQ(Shown(TakeSurvey(folder.Path(), clock, 1, surveyKept)),
              Shown(TakeSurvey(folder.Path(), clock, 1)));
    if (scheduler != last) ++differentFromLast;
    last = scheduler;
    mostKept = std::max({mostKept, kept.state.jobFiles.Size(), walkKept.Size()});
    if (kept.state.jobFiles.Size() > 0) ++rebuildsThatKept;
  }
  EXPECT_GT(differentFromLast, 30);
  EXPECT_GE(mostKept, 3u);
  EXPECT_GT(rebuildsThatKept, 200);
  EXPECT_GT(rebuildsThatListedAgain, 100);
}

// Opens of files through the file backend, counted.
int opens = 0;
int CountedOpen(const char* path, int flags, mode_t mode) {
  ++opens;
  return platform::RealFileCalls().open(path, flags, mode);
}

TEST_F(JobFileCacheTest, OpensOnlyTheFilesThatChanged) {
  for (int i = 0; i < 20; ++i) {
    const std::string path = folder.PathOf("Backup Jobs/job" + std::to_string(i) + ".hvj");
    Overwrite(path, JobFileText(LineOf(i % 10)));
  }
  Scheduler scheduler(exePath, clock);
  platform::SystemFileCalls().open = CountedOpen;
  const auto opensOfRebuild = [&] {
    opens = 0;
    scheduler.Rebuild();
    return opens;
  };
  EXPECT_EQ(opensOfRebuild(), 20);
  EXPECT_EQ(opensOfRebuild(), 20) << "written within the file system's resolution: read again";
  clock.AdvanceSeconds(3);
  EXPECT_EQ(opensOfRebuild(), 20);
  EXPECT_EQ(opensOfRebuild(), 0);
  Overwrite(folder.PathOf("Backup Jobs/job3.hvj"), JobFileText(LineOf(7)));
  EXPECT_EQ(opensOfRebuild(), 1);
  const auto& lines = scheduler.state.JobList.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), LineOf(7)), 3);  // job3, job7 and job17
  // The folder replaced by another: everything is read again.
  fs::rename(folder.PathOf("Backup Jobs"), folder.PathOf("old"));
  fs::create_directory(folder.PathOf("Backup Jobs"));
  for (const auto& file : fs::directory_iterator(folder.PathOf("old"))) {
    const std::string moved = folder.PathOf("Backup Jobs/" + file.path().filename().string());
    fs::create_hard_link(file.path(), moved);
  }
  EXPECT_EQ(opensOfRebuild(), 20);
  platform::SystemFileCalls() = platform::RealFileCalls();
}

// The folder search's status call, which puts a link in place of the job file `swapName`
// right after looking at it, once: the rebuild then finds a link where its listing found the
// file. The file is set aside at `swapAside`; the link leads to `swapTarget`.
std::string swapName, swapAside, swapTarget, swapFolder;
int (*statxBeforeSwap)(int, const char*, int, unsigned int, struct statx*) = nullptr;

int SwappingStatx(int folder, const char* path, int flags, unsigned int mask,
                  struct statx* status) {
  const int result = statxBeforeSwap(folder, path, flags, mask, status);
  if (result == 0 && swapName == path) {
    swapName.clear();
    fs::rename(swapFolder + "/" + path, swapAside);
    fs::create_symlink(swapTarget, swapFolder + "/" + path);
  }
  return result;
}

TEST_F(JobFileCacheTest, WhatALinkPutInTheFilesPlaceLedToIsNotKeptForTheFile) {
  swapFolder = folder.PathOf("Backup Jobs");
  const std::string job = swapFolder + "/a.hvj";
  swapAside = folder.PathOf("a.aside");
  swapTarget = swapFolder + "/other.txt";
  Overwrite(job, JobFileText(LineOf(0)));
  Overwrite(swapTarget, JobFileText(LineOf(1)));
  clock.AdvanceSeconds(3);
  Scheduler scheduler(exePath, clock);

  statxBeforeSwap = platform::SystemFolderSearchCalls().statx;
  platform::SystemFolderSearchCalls().statx = SwappingStatx;
  swapName = "a.hvj";
  EXPECT_EQ(scheduler.Rebuild(), std::vector<std::string>{LineOf(1)}) << "the link is followed";
  platform::SystemFolderSearchCalls().statx = statxBeforeSwap;

  // The file back in its place, with the times it had (as a file system that keeps a file's
  // times when it is renamed would leave them): the same identity as the listing found.
  fs::remove(job);
  fs::rename(swapAside, job);
  clock.AdvanceSeconds(3);
  EXPECT_EQ(scheduler.Rebuild(), std::vector<std::string>{LineOf(0)});
}

}  // namespace

#endif  // _WIN32
