// What the rebuild keeps of the job files (JobFileCache) on Windows, where the folder's
// listing by file ID tells each file's version: a rebuild of a folder that has not changed
// opens no job file, the scheduler's and the companion's alike, and a file written since is
// the only one opened.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/JobDiscovery.h"
#include "app/JobFileCache.h"
#include "app/SchedulerFixture.h"
#include "lister/Survey.h"
#include "platform/win32/FileCalls.h"

namespace {

// The names of the job files opened through the file backend, in the order it opened them.
std::vector<std::string> opened;

HANDLE WINAPI RecordingCreateFile(LPCSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE templateFile) {
  const std::string name(path);
  if (name.ends_with(".hvj")) opened.push_back(name.substr(name.find_last_of("\\/") + 1));
  return platform::RealFileCalls().createFile(path, access, share, security, disposition, flags,
                                              templateFile);
}

// Schedule lines of one length: a rewrite with another keeps the file's size.
std::string LineOf(int minute) {
  return "do_schedule=1,days=1111111,time=14:3" + std::to_string(minute % 10) + ":00,cmd=c.cmd";
}

class CachedRebuildWin32 : public SchedulerFixture {
 protected:
  CachedRebuildWin32() {
    mutexes.held.insert("HarbovaleMutex_8m01349r464");  // every tick rebuilds
    platform::SystemFileCalls().createFile = RecordingCreateFile;
  }
  ~CachedRebuildWin32() override { platform::SystemFileCalls() = platform::RealFileCalls(); }

  // The file system dates files by the real clock: the fake one is set a little after it, so
  // that what was written so far is older than the rebuild's now by more than the file
  // system's resolution.
  void ClockAfterWhatWasWritten() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    clock.Set(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
              now.wMilliseconds);
    clock.AdvanceSeconds(3);
  }

  // The job files that a rebuild of the scheduler opened, sorted.
  std::vector<std::string> OpenedByRebuild() {
    opened.clear();
    DiscoverJobs(context);
    std::sort(opened.begin(), opened.end());
    return opened;
  }
  // The same for a survey of the companion through its own cache.
  std::vector<std::string> OpenedBySurvey() {
    opened.clear();
    TakeSurvey(folder.Path(), clock, 1, surveyKept);
    std::sort(opened.begin(), opened.end());
    return opened;
  }

  JobFileCache surveyKept{JobFileCache::Keeps::TextsAndItems};
};

TEST_F(CachedRebuildWin32, OpensOnlyTheFilesThatChanged) {
  std::vector<std::string> all;
  for (int i = 0; i < 12; ++i) {
    all.push_back("job" + std::to_string(10 + i) + ".hvj");
    WriteJob(all.back(), LineOf(i));
  }
  ClockAfterWhatWasWritten();
  EXPECT_EQ(OpenedByRebuild(), all);
  EXPECT_EQ(OpenedBySurvey(), all);
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(OpenedByRebuild(), std::vector<std::string>{}) << "rebuild " << again + 2;
    EXPECT_EQ(OpenedBySurvey(), std::vector<std::string>{}) << "survey " << again + 2;
  }

  WriteJob("job13.hvj", LineOf(7));  // in place, the same size
  ClockAfterWhatWasWritten();
  EXPECT_EQ(OpenedByRebuild(), std::vector<std::string>{"job13.hvj"});
  EXPECT_EQ(OpenedBySurvey(), std::vector<std::string>{"job13.hvj"});
  const auto& jobs = state.JobList.Lines();
  EXPECT_EQ(std::count(jobs.begin(), jobs.end(), LineOf(7)), 2);  // job13 and job17
  EXPECT_EQ(OpenedByRebuild(), std::vector<std::string>{});
}

}  // namespace

#endif  // _WIN32
