#include "lister/Look.h"

#include "lister/Options.h"

Look TakeLook(const std::string& exeDir, const platform::Clock& clock, int iterations) {
  JobFileCache once(JobFileCache::Keeps::TextsAndItems);
  return TakeLook(exeDir, clock, iterations, once);
}

Look TakeLook(const std::string& exeDir, const platform::Clock& clock, int iterations,
              JobFileCache& jobFiles) {
  Look look{TakeSurvey(exeDir, clock, iterations, jobFiles), {}};
  look.presence = LookForScheduler(exeDir, SchedulerFileName());
  return look;
}
