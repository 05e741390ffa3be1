#include "app/JobFileCache.h"

#include <utility>

#include "app/JobFiles.h"

JobFileReading JobFileReading::Of(Tokens schedule) {
  JobFileReading reading;
  reading.text = schedule.Text();
  reading.scheduled = IsScheduled(schedule);
  reading.schedule = std::make_unique<Tokens>(std::move(schedule));
  return reading;
}

void JobFileCache::BeginRebuild(const FolderView& jobs, std::uint64_t now) {
  now_ = now;
  ++rebuild_;
  auto realFolder = platform::FolderIdentity(jobs.real);
  auto copyFolder = jobs.copy.empty() ? std::nullopt : platform::FolderIdentity(jobs.copy);
  if (realFolder != real_.identity || copyFolder != copy_.identity) Clear();
  real_.identity = std::move(realFolder);
  copy_.identity = std::move(copyFolder);
}

const JobFileReading* JobFileCache::Find(Side side, const platform::FolderEntry& entry) {
  if (!entry.identityKnown) return nullptr;
  Folder& folder = FolderOf(side);
  Files::value_type* file = nullptr;
  if (folder.next < folder.order.size() && folder.order[folder.next]->first == entry.name) {
    file = folder.order[folder.next++];
  } else {
    const auto found = folder.files.find(entry.name);
    if (found == folder.files.end()) return nullptr;
    file = &*found;
  }
  // Another version: forgotten at the end of the rebuild, unless read and kept again.
  if (file->second.identity != entry.identity) return nullptr;
  file->second.rebuild = rebuild_;
  Record(folder, file);
  return &file->second.reading;
}

const JobFileReading* JobFileCache::Keep(Side side, const platform::FolderEntry& entry,
                                         JobFileReading& reading) {
  Folder& folder = FolderOf(side);
  if (!entry.identityKnown || !folder.identity) return nullptr;
  // A file written within the file system's resolution of the rebuild's start could be
  // written again, same size, same time, after it was read.
  if (!platform::SettledBy(entry.identity, now_)) return nullptr;
  auto& file = *folder.files.try_emplace(entry.name).first;
  Kept& kept = file.second;
  kept.identity = entry.identity;
  kept.reading.text = std::move(reading.text);
  kept.reading.scheduled = reading.scheduled;
  kept.reading.listedIn = 0;
  if (keeps_ == Keeps::TextsAndItems) kept.reading.schedule = std::move(reading.schedule);
  if (kept.rebuild != rebuild_) Record(folder, &file);
  kept.rebuild = rebuild_;
  return &kept.reading;
}

void JobFileCache::Record(Folder& folder, Files::value_type* file) {
  // This rebuild's order is made only from the first file found out of the last one's.
  if (!folder.departed) {
    if (folder.found < folder.order.size() && folder.order[folder.found] == file) {
      ++folder.found;
      return;
    }
    folder.departed = true;
    folder.nextOrder.assign(folder.order.begin(), folder.order.begin() + folder.found);
  }
  folder.nextOrder.push_back(file);
  ++folder.found;
}

void JobFileCache::EndRebuild() {
  for (Folder* folder : {&real_, &copy_}) {
    // Every file found again, or some are gone.
    if (folder->found != folder->files.size())
      std::erase_if(folder->files,
                    [&](const auto& file) { return file.second.rebuild != rebuild_; });
    if (folder->departed)
      folder->order.swap(folder->nextOrder);
    else
      folder->order.resize(folder->found);
    folder->nextOrder.clear();
    folder->nextOrder.shrink_to_fit();
    folder->next = folder->found = 0;
    folder->departed = false;
  }
}

void JobFileCache::ClearFolder(Folder& folder) {
  folder.identity.reset();
  folder.files.clear();
  folder.order.clear();
  folder.nextOrder.clear();
  folder.next = folder.found = 0;
  folder.departed = false;
  folder.listing = KnownListing{};
}

void JobFileCache::Clear() {
  ClearFolder(real_);
  ClearFolder(copy_);
}
