#include "app/JobFolderWalk.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "app/JobFiles.h"
#include "listing/Directory.h"
#include "platform/Files.h"

namespace {

// An entry as the listing found it, with what reading and decoding it gave when it is a job
// file: a walk holds one for every entry of the folder, and hands each on as it is once the
// listings have ended.
struct Found : JobFolderEntry {
  bool inCopy = false;                   // listed in the user's copy, not the real folder
  std::unique_ptr<JobFileReading> read;  // read by this walk and not kept
};

// The job files of a walk, read one after the other in the order the walk hands them on, each
// as soon as it gets its place (in a large folder, reading after the whole listing finds what
// the system knew of the file gone from the processor's caches). After a failing file the
// rest are read only when the walk reads on. A file the cache kept is not read again: it is
// judged as reading it would judge it, from its listing and its folder's look.
class Reader {
 public:
  Reader(const FolderView& jobs, AfterAFailingFile after, JobFileCache& cache)
      : real_(jobs.real), copy_(jobs.copy), after_(after), cache_(cache) {}

  // Reads `each`, listed as `listed`.
  void Read(Found& each, const platform::FolderEntry& listed) {
    each.afterFailure = failed_;
    if (!each.jobFile || (failed_ && after_ == AfterAFailingFile::StopReading)) return;
    const auto side = each.inCopy ? JobFileCache::Side::Copy : JobFileCache::Side::Real;
    ScheduleLineReader& reader = each.inCopy ? copy_ : real_;
    try {
      if (const JobFileReading* kept = cache_.Find(side, listed)) {
        RefuseIfUnsafe(reader, each.name, listed);
        each.reading = kept;
        return;
      }
      bool readAsListed = false;
      JobFileReading read = JobFileReading::Of(
          Tokens(reader.Read(each.name, !listed.identityKnown, &readAsListed)));
      // Kept under the identity the listing gave only what was read from that very entry: a
      // link put in its place meanwhile led to another file.
      each.reading = readAsListed ? cache_.Keep(side, listed, read) : nullptr;
      if (each.reading == nullptr) {
        if (!cache_.KeepsItems()) read.schedule.reset();  // its visitor needs the text alone
        each.read = std::make_unique<JobFileReading>(std::move(read));
        each.reading = each.read.get();
      }
    } catch (...) {
      each.error = std::current_exception();
      failed_ = true;
    }
  }

 private:
  // The checks of a read that come before the file's contents, for a file that is not
  // opened again: the file's own status (which its identity holds as it was when it was
  // read; who is in its group is looked at again), then its folder.
  void RefuseIfUnsafe(ScheduleLineReader& reader, const std::string& name,
                      const platform::FolderEntry& listed) {
    const EntryLooks looks{listed.mode, listed.owner, listed.group};
    if (lastJudged_ == nullptr || lastJudged_->first != looks) {
      auto judged = judgedLooks_.find(looks);
      if (judged == judgedLooks_.end())
        judged = judgedLooks_.emplace(looks, platform::UnsafeEntryReason(listed)).first;
      lastJudged_ = &*judged;
    }
    reader.RefuseIfUnsafe(name, lastJudged_->second);
  }

  using EntryLooks = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

  ScheduleLineReader real_, copy_;
  AfterAFailingFile after_;
  JobFileCache& cache_;
  bool failed_ = false;
  // Files of one folder mostly share their mode, owner and group: each is judged once a walk.
  std::map<EntryLooks, std::optional<std::string>> judgedLooks_;
  const std::pair<const EntryLooks, std::optional<std::string>>* lastJudged_ = nullptr;
};

// `each` made what the listing found as `entry`: its name and type as decoding the entry's
// text gives them (EntryName, EntryType).
Found& Describe(Found& each, const platform::FolderEntry& entry) {
  each.name = entry.name;
  each.name.resize(EntryName(entry).size());
  each.folder = (entry.attributes & platform::kAttributeDirectory) != 0;
  const std::string_view type = each.folder ? std::string_view("dir") : std::string_view("file");
  each.jobFile = IsJobFile(type, each.name);
  return each;
}

void Walk(const FolderView& jobs, const std::string& exclusions, AfterAFailingFile after,
          JobFileCache& cache, std::uint64_t now,
          const std::function<void(const JobFolderEntry&)>& visit) {
  // The user's copy is listed first: an entry there stands in place of the real folder's
  // entry of the same name, which is then not read at all. What each entry holds or raised is
  // handed on once both listings have ended, so that a listing that fails still raises before
  // the first entry.
  std::vector<Found> fromCopy;
  std::vector<platform::FolderEntry> copyListed;  // as the copy's listing gave each of them
  std::unordered_map<std::string, std::size_t> copyIndex;  // by FileNameKey
  // Job files are read only from a copy whose folders a save into it would use.
  if (!jobs.copy.empty() && platform::FolderExists(jobs.copy)) platform::RefuseAnUnsafeCopy(jobs.copy);
  cache.BeginRebuild(jobs, now);
  Reader reader(jobs, after, cache);
  std::vector<Found> found;
  found.reserve(std::max(cache.Size(), cache.EntriesLastListed()));  // about as many as last time
  try {
    if (!jobs.copy.empty()) {
      ListEntries(
          jobs.copy, exclusions,
          [&](const platform::FolderEntry& entry) {
            Found& each = Describe(fromCopy.emplace_back(), entry);
            each.inCopy = true;
            copyListed.push_back(entry);
            copyIndex.emplace(platform::FileNameKey(each.name), fromCopy.size() - 1);
          },
          cache.ListingOf(JobFileCache::Side::Copy), now);
    }
    std::vector<bool> taken(fromCopy.size(), false);
    ListEntries(
        jobs.real, exclusions,
        [&](const platform::FolderEntry& entry) {
          Found& each = Describe(found.emplace_back(), entry);
          const platform::FolderEntry* listed = &entry;
          if (!copyIndex.empty()) {
            const auto copied = copyIndex.find(platform::FileNameKey(each.name));
            if (copied != copyIndex.end()) {
              taken[copied->second] = true;
              each = std::move(fromCopy[copied->second]);
              listed = &copyListed[copied->second];
            }
          }
          reader.Read(each, *listed);
        },
        cache.ListingOf(JobFileCache::Side::Real), now);
    for (std::size_t i = 0; i < fromCopy.size(); ++i)
      if (!taken[i]) reader.Read(found.emplace_back(std::move(fromCopy[i])), copyListed[i]);
  } catch (...) {
    cache.Clear();  // a listing that failed leaves nothing to compare the next one with
    throw;
  }
  cache.EndRebuild();

  for (Found& each : found) {
    if (each.reading) each.schedule = each.reading->schedule.get();
    visit(each);
  }
}

}  // namespace

void WalkJobFolder(const FolderView& jobs, const std::string& exclusions, AfterAFailingFile after,
                   JobFileCache& cache, const platform::Clock& clock,
                   const std::function<void(const JobFolderEntry&)>& visit) {
  Walk(jobs, exclusions, after, cache, clock.FileTimeNow(), visit);
}

void WalkJobFolder(const FolderView& jobs, const std::string& exclusions, AfterAFailingFile after,
                   const std::function<void(const JobFolderEntry&)>& visit,
                   JobFileCache::Keeps gives) {
  // A moment before any file's time keeps nothing: every file is read.
  JobFileCache none(gives);
  Walk(jobs, exclusions, after, none, 0, visit);
}
