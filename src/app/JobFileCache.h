#pragma once
// What the rebuild read from each job file, kept from one rebuild to the next with what
// identifies the version of the file it was read from, so that a file that has not changed
// is not opened again. While the backup application runs, the scheduler rebuilds every
// second, and the companion's live views refresh as often: most of those rebuilds find
// every file as it was.
//
// Only an optimisation: a rebuild with it gives what a rebuild reading every file gives.
// - Kept is only what a file gave when it was read without error; a file that failed is
//   read again, so every error comes from reading the file.
// - A file is found again only by its identity (platform::FileIdentity), which a write, a
//   rename over it, or a change of owner or mode changes; never a link.
// - A file whose times were not older than the moment of its reading by more than the file
//   system's resolution (platform::SettledBy) is read again, not kept: a second write within
//   the same step of the file system's clock could leave its identity as it was.
// - Everything is dropped when either folder of the job folder is another folder than the
//   last time (or has come or gone), when a listing fails, and on Clear. Nothing is kept of a
//   folder that cannot be looked at. A file that a rebuild no longer lists is forgotten.
// - What each folder's listing found is kept too (KnownListing): while a folder has not
//   changed, the next listing looks again at each entry without reading the folder.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/FolderView.h"
#include "listing/Directory.h"
#include "listing/Tokens.h"
#include "platform/FolderSearch.h"

// What a job file gave when it was read.
struct JobFileReading {
  std::string text;        // its schedule line as the rebuild encodes it (Tokens::Text)
  bool scheduled = false;  // its do_schedule is "1"
  // The line decoded; not kept by a cache of texts only, which then holds no room for it.
  std::unique_ptr<Tokens> schedule;
  // Where the scheduler's rebuild last found its line in the job list: at line `listedAt` of
  // the list whose TStringList::Generation is `listedIn` (0: nowhere). A list keeps its lines
  // as long as its generation, so a later rebuild that finds the line at the same place of
  // the same list need not compare the texts.
  mutable std::uint64_t listedIn = 0;
  mutable std::size_t listedAt = 0;

  static JobFileReading Of(Tokens schedule);
};

class JobFileCache {
 public:
  // The scheduler needs a job's text alone; the companion shows the decoded items too.
  enum class Keeps { Texts, TextsAndItems };
  explicit JobFileCache(Keeps keeps = Keeps::Texts) : keeps_(keeps) {}

  // Which folder of the job folder an entry was listed in.
  enum class Side { Real, Copy };

  // Begins a rebuild of `jobs` that starts listing at `now` (a file time): drops everything
  // when either folder is another one than at the last rebuild.
  void BeginRebuild(const FolderView& jobs, std::uint64_t now);
  // The reading kept for the job file listed as `entry`, when its identity is the one it was
  // read under. Marks the file as still listed.
  const JobFileReading* Find(Side side, const platform::FolderEntry& entry);
  // Keeps `reading` of the file listed as `entry` (read during this rebuild), unless the
  // file is too recent or has no identity; what is kept, or nothing.
  const JobFileReading* Keep(Side side, const platform::FolderEntry& entry,
                             JobFileReading& reading);
  // Forgets the files that this rebuild did not find again.
  void EndRebuild();
  void Clear();

  std::size_t Size() const { return real_.files.size() + copy_.files.size(); }
  bool KeepsItems() const { return keeps_ == Keeps::TextsAndItems; }
  // What the last listing of the side's folder found, for its next listing; nothing for a
  // cache that keeps nothing (one made for a single rebuild).
  KnownListing* ListingOf(Side side) { return now_ == 0 ? nullptr : &FolderOf(side).listing; }
  // How many entries the last listings of both folders took.
  std::size_t EntriesLastListed() const {
    return real_.listing.names.size() + copy_.listing.names.size();
  }

 private:
  struct Kept {
    platform::FileIdentity identity;
    JobFileReading reading;
    std::uint64_t rebuild = 0;  // the last rebuild that found it
  };
  using Files = std::unordered_map<std::string, Kept>;
  struct Folder {
    // Each folder's identity at the last rebuild; nothing where it could not be looked at.
    std::optional<platform::FileIdentity> identity;
    Files files;
    // The files in the order the last rebuild found them, so that a rebuild of a folder as
    // it was finds each one at its place rather than by its name.
    std::vector<Files::value_type*> order;
    std::size_t next = 0;   // where in `order` this rebuild's next file is looked for first
    std::size_t found = 0;  // files this rebuild found
    // This rebuild's order, once it departs from the last one's.
    bool departed = false;
    std::vector<Files::value_type*> nextOrder;
    KnownListing listing;
  };

  Folder& FolderOf(Side side) { return side == Side::Real ? real_ : copy_; }
  // `file` is the next file this rebuild found.
  static void Record(Folder& folder, Files::value_type* file);
  static void ClearFolder(Folder& folder);

  Keeps keeps_;
  std::uint64_t now_ = 0;
  std::uint64_t rebuild_ = 0;  // counts the rebuilds
  Folder real_, copy_;
};
