// The rebuild: while the backup application runs, every tick lists the job folder; a job file
// is read only when it is not the version the last rebuild read (JobFileCache). Measured
// against two floors made with the bare platform calls, with no listing entries, lines or
// schedules made: listing the folder and reading every job file (what a rebuild that reads
// everything cannot go below), and listing the folder alone (what a rebuild that reads
// nothing cannot go below).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include "JobFolder.h"
#include "app/JobDiscovery.h"
#include "app/SchedContext.h"
#include "app/Sched_main.h"
#include "fakes/FakeAutostart.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeLauncher.h"
#include "fakes/FakeMutexProbe.h"
#include "fakes/FakeShell.h"
#include "fakes/JobFiles.h"
#include "foundation/DateTimeFormat.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FolderSearch.h"

namespace {

// A day after the system's now: every file the benchmark wrote, or writes while it runs, is
// older than the rebuild's moment by far more than JobFileCache's span for recent files, so
// an unchanged file is kept as it is in use, where files were written long before.
FakeClock ClockADayAfterNow() {
  constexpr std::uint64_t kDay = 86'400ULL * 10'000'000;  // file-time ticks
  const auto t = platform::SplitFileTime(platform::SystemClock().FileTimeNow() + kDay).value();
  return FakeClock(t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds);
}

// The scheduler with the backup application running, over a folder of job files: every
// DiscoverJobs rebuilds.
struct Rebuilding {
  explicit Rebuilding(int jobs)
      : folder(JobFolder(jobs)),
        sched(InitializeSched_main(folder->PathOf("HarbovaleScheduler.exe"))),
        clock(ClockADayAfterNow()),
        context{sched, shell, clock, mutexes, launcher, autostart, ""} {
    DateTimeFormat = DateTimeFormatSettings{};
    DateTimeFormat.shortDatePicture = "M/d/yyyy";
    mutexes.held.insert(sched.BackupAppMutexName);
  }

  std::unique_ptr<TempFolder> folder;
  SchedState sched;
  FakeShell shell;
  FakeClock clock;
  FakeMutexProbe mutexes;
  FakeLauncher launcher;
  FakeAutostart autostart;
  SchedContext context;
};

// The floors: the same folder walked, and the job files read, nothing else. One function each,
// so that a profile can take it alone. The listing is platform::FolderSearch, whose POSIX
// search makes one status call (statx, not following links) per entry after readdir: the
// bare calls themselves are out of reach here, where no system header is included.

[[gnu::noinline]] int ListJobFolderBare(const std::string& jobsDir) {
  int listed = 0;
  platform::FolderSearch search(jobsDir + "*");
  platform::FolderEntry entry;
  while (search.Next(entry))
    if (!(entry.attributes & platform::kAttributeDirectory) && entry.name.ends_with(".hvj"))
      ++listed;
  return listed;
}

// `readEvery`: read each job file (the floor of a rebuild that reads everything), or only
// the one named `oneFile` (the floor of a rebuild where one file changed).
[[gnu::noinline]] int ReadJobFolderBare(const std::string& jobsDir, bool readEvery,
                                        const std::string& oneFile, std::size_t& bytes) {
  int read = 0;
  platform::FolderSearch search(jobsDir + "*");
  platform::FolderEntry entry;
  while (search.Next(entry)) {
    if ((entry.attributes & platform::kAttributeDirectory) || !entry.name.ends_with(".hvj"))
      continue;
    if (!readEvery && entry.name != oneFile) continue;
    const auto file = platform::ReadWholeFile(jobsDir + entry.name);
    if (file.outcome == platform::ReadOutcome::Read) bytes += file.bytes.size(), ++read;
  }
  return read;
}

std::string JobsDir(const TempFolder& folder) {
  return folder.PathOf("Backup Jobs") + platform::kPathSeparator;
}

// Times `floor` after an iteration of the benchmark, outside its timing, adding its CPU time to
// `seconds`: a rebuild and its floor measured in turn, iteration after iteration, so that a busy
// moment of this shared machine falls on both alike.
template <class Floor>
void TimeFloorBeside(benchmark::State& state, double& seconds, Floor floor) {
  state.PauseTiming();
  const std::clock_t start = std::clock();
  floor();
  seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  state.ResumeTiming();
}

// The floor's time per iteration, as the counter "floor" (seconds).
void ReportFloor(benchmark::State& state, double seconds) {
  state.counters["floor"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
}

// Every tick after the first while the backup application runs: nothing changed since the
// last rebuild, which kept what it read.
void Rebuild(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  Rebuilding scheduler(jobs);
  DiscoverJobs(scheduler.context);  // the first tick reads every file
  const std::string jobsDir = JobsDir(*scheduler.folder);
  double floor = 0;
  int listed = 0;
  for (auto _ : state) {
    DiscoverJobs(scheduler.context);
    TimeFloorBeside(state, floor, [&] { listed = ListJobFolderBare(jobsDir); });
  }
  ReportFloor(state, floor);
  if (listed != jobs) state.SkipWithError("the floor did not list every job file");
  if (scheduler.sched.JobList.LineCount() != jobs) state.SkipWithError("not every job was listed");
  if (scheduler.sched.jobFiles.Size() != static_cast<std::size_t>(jobs))
    state.SkipWithError("not every job file was kept");
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(Rebuild)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first tick after the scheduler idled, whose rebuilds kept nothing: every file is read
// (and kept for the next tick).
void RebuildReadingEveryFile(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  Rebuilding scheduler(jobs);
  for (auto _ : state) {
    state.PauseTiming();
    scheduler.sched.jobFiles.Clear();  // as going idle drops it, a tick before this one
    state.ResumeTiming();
    DiscoverJobs(scheduler.context);
  }
  if (scheduler.sched.JobList.LineCount() != jobs) state.SkipWithError("not every job was listed");
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(RebuildReadingEveryFile)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One job file rewritten between two ticks (a save of one job), another each time: the
// rebuild reads that one again and keeps the rest. The write is not timed.
void RebuildOneChanged(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  Rebuilding scheduler(jobs);
  DiscoverJobs(scheduler.context);
  const std::string jobsDir = JobsDir(*scheduler.folder);
  double floor = 0;
  std::size_t bytes = 0;
  int read = 0;
  std::string marker;
  int saves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int job = saves % jobs;
    marker = "/save " + std::to_string(++saves);
    WriteJobFile(*scheduler.folder, "job" + std::to_string(job) + ".hvj",
                 "do_schedule=1,days=1111100,time=9:15:00,cmd=C:\\Tools\\backup.exe /job " +
                     std::to_string(job) + marker);
    state.ResumeTiming();
    DiscoverJobs(scheduler.context);
    TimeFloorBeside(state, floor, [&] {
      read = ReadJobFolderBare(jobsDir, false, "job" + std::to_string(job) + ".hvj", bytes);
    });
  }
  ReportFloor(state, floor);
  benchmark::DoNotOptimize(bytes);
  if (read != 1) state.SkipWithError("the floor did not read the rewritten file");
  const auto& lines = scheduler.sched.JobList.Lines();
  if (std::none_of(lines.begin(), lines.end(),
                   [&](const std::string& line) { return line.find(marker) != std::string::npos; }))
    state.SkipWithError("the rewritten job file was not read again");
  if (scheduler.sched.jobFiles.Size() != static_cast<std::size_t>(jobs))
    state.SkipWithError("not every job file was kept");
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(RebuildOneChanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Listing plus a whole read of every job file: the floor of a rebuild before rebuilds kept
// what they read, and still of one that reads everything.
void RebuildFloor(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const auto folder = JobFolder(jobs);
  const std::string jobsDir = JobsDir(*folder);
  std::size_t bytes = 0;
  int read = 0;
  for (auto _ : state) read = ReadJobFolderBare(jobsDir, true, "", bytes);
  benchmark::DoNotOptimize(bytes);
  if (read != jobs) state.SkipWithError("not every job file was read");
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(RebuildFloor)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Listing plus one status call per file: the floor of a rebuild that reads nothing.
void ListingFloor(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const auto folder = JobFolder(jobs);
  const std::string jobsDir = JobsDir(*folder);
  int listed = 0;
  for (auto _ : state) listed = ListJobFolderBare(jobsDir);
  if (listed != jobs) state.SkipWithError("not every job file was listed");
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(ListingFloor)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
