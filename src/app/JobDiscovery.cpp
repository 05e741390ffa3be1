#include "app/JobDiscovery.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/JobFiles.h"
#include "app/JobFolderWalk.h"
#include "platform/Files.h"

namespace {

constexpr int kTicksAfterBackupApp = 10;

// Whether this tick rebuilds: always while the backup application runs, and on the ticks
// that the countdown still allows after it has gone.
bool ShouldRebuild(SchedContext& context) {
  SchedState& state = context.state;
  if (context.mutexes.IsHeldElsewhere(state.BackupAppMutexName)) {
    state.RescanCountdown = kTicksAfterBackupApp;
    return true;
  }
  if (state.RescanCountdown > 0) {
    --state.RescanCountdown;
    return true;
  }
  return false;
}

// The job list a rebuild finds, line by line, kept as what departs from the published one:
// while the backup application runs, the folder is mostly as it was, and a rebuild then
// copies no job's text; when a job file was saved, its line alone is replaced.
class FoundJobs {
 public:
  explicit FoundJobs(const TStringList& published)
      : published_(published.Lines()), generation_(published.Generation()) {}

  void Append(const JobFileReading& reading) {
    const bool samePlace = reading.listedIn == generation_ && reading.listedAt == count_;
    if (samePlace || (count_ < published_.size() && published_[count_] == reading.text)) {
      reading.listedIn = generation_;
      reading.listedAt = count_;
    } else {
      changed_.emplace_back(count_, reading.text);
    }
    ++count_;
  }

  // JobList becomes what was found: a list as long as the published one has the lines that
  // changed replaced (none at all when it holds the same lines, so that what the schedule
  // check read from it stays valid while the backup application keeps the list rebuilt on
  // every tick); one of another length is made anew.
  void Publish(TStringList& jobList) {
    if (count_ == published_.size()) {
      for (auto& [place, line] : changed_)
        jobList.ReplaceLine(static_cast<int>(place), std::move(line));
      return;
    }
    TStringList found;
    found.Reserve(static_cast<int>(count_));
    auto change = changed_.begin();
    for (std::size_t place = 0; place < count_; ++place) {
      if (change != changed_.end() && change->first == place)
        found.Append(std::move((change++)->second));
      else
        found.Append(published_[place]);
    }
    jobList.TakeLines(found);
  }

 private:
  const std::vector<std::string>& published_;
  const std::uint64_t generation_;
  std::size_t count_ = 0;  // lines found so far
  // Each line found that is not the published line at its place, with its place.
  std::vector<std::pair<std::size_t, std::string>> changed_;
};

// Appends to `found` the re-encoded schedule of every scheduled job file, in listing order.
// An unreadable job file ends the listing with the jobs found before it.
void ListScheduledJobs(SchedContext& context, FoundJobs& found) {
  SchedState& state = context.state;
  const FolderView jobs = state.Jobs();
  if (!jobs.Exists()) {
    state.jobFiles.Clear();
    return;
  }
  const auto take = [&](const JobFolderEntry& entry) {
    if (entry.error) std::rethrow_exception(entry.error);
    if (entry.reading && entry.reading->scheduled) found.Append(*entry.reading);
  };
  // The last rebuild before the scheduler idles keeps nothing: what it kept would be dropped
  // right after it, and would have taken room among what the idle scheduler holds on to.
  if (state.RescanCountdown == 0) {
    state.jobFiles.Clear();
    WalkJobFolder(jobs, state.FolderExclusions, AfterAFailingFile::StopReading, take,
                  JobFileCache::Keeps::Texts);
    return;
  }
  WalkJobFolder(jobs, state.FolderExclusions, AfterAFailingFile::StopReading, state.jobFiles,
                context.clock, take);
}

// After the last rebuild for a while the scheduler idles: what the rebuilds kept of the job
// files would only take up memory until the backup application runs again.
void ForgetJobFilesWhenIdle(SchedState& state) {
  if (state.RescanCountdown == 0) state.jobFiles.Clear();
}

// Rebuilds JobList from the job folder. A failing job file ends the rebuild with the jobs
// found before it in JobList.
void RebuildJobList(SchedContext& context) {
  FoundJobs found(context.state.JobList);
  try {
    ListScheduledJobs(context, found);
  } catch (...) {
    found.Publish(context.state.JobList);
    ForgetJobFilesWhenIdle(context.state);
    throw;
  }
  found.Publish(context.state.JobList);
  ForgetJobFilesWhenIdle(context.state);
}

}  // namespace

void DiscoverJobs(SchedContext& context) {
  if (!ShouldRebuild(context)) return;
  RebuildJobList(context);
  if (context.state.JobList.LineCount() < 1) {
    // Nothing left to schedule: stop starting at log-on, and end after this tick.
    context.autostart.DeleteValue(kAutostartValueName);
    context.shell.CloseMainForm();
  }
}
