#include "app/JobDiscovery.h"

#include <exception>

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

// Appends to `found` the re-encoded schedule of every scheduled job file, in listing order.
// An unreadable job file ends the listing with the jobs found before it.
void ListScheduledJobs(SchedContext& context, TStringList& found) {
  SchedState& state = context.state;
  const FolderView jobs = state.Jobs();
  if (!jobs.Exists()) {
    state.jobFiles.Clear();
    return;
  }
  WalkJobFolder(jobs, state.FolderExclusions, AfterAFailingFile::StopReading, state.jobFiles,
                context.clock, [&](const JobFolderEntry& entry) {
                  if (entry.error) std::rethrow_exception(entry.error);
                  if (entry.reading && entry.reading->scheduled) found.Append(entry.reading->text);
                });
}

// JobList becomes `found`; left alone when it already holds the same lines, so that what the
// schedule check read from it stays valid while the backup application keeps the list
// rebuilt on every tick.
void Publish(TStringList& found, TStringList& jobList) {
  if (found.Lines() != jobList.Lines()) jobList.TakeLines(found);
}

// After the last rebuild for a while the scheduler idles: what the rebuilds kept of the job
// files would only take up memory until the backup application runs again.
void ForgetJobFilesWhenIdle(SchedState& state) {
  if (state.RescanCountdown == 0) state.jobFiles.Clear();
}

// Rebuilds JobList from the job folder. A failing job file ends the rebuild with the jobs
// found before it in JobList.
void RebuildJobList(SchedContext& context) {
  TStringList found;
  try {
    ListScheduledJobs(context, found);
  } catch (...) {
    Publish(found, context.state.JobList);
    ForgetJobFilesWhenIdle(context.state);
    throw;
  }
  Publish(found, context.state.JobList);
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
