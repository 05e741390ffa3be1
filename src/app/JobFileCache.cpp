#include "app/JobFileCache.h"

#include <algorithm>
#include <utility>

#include "app/JobFiles.h"

JobFileReading JobFileReading::Of(Tokens schedule) {
  JobFileReading reading;
  reading.text = schedule.Text();
  reading.scheduled = IsScheduled(schedule);
  reading.schedule = std::make_unique<Tokens>(std::move(schedule));
  return reading;
}

std::uint64_t RecentSpanOf(const platform::FileIdentity& identity) {
  constexpr std::uint64_t kSecond = 10'000'000;  // in file-time ticks
  const bool wholeSeconds = identity.writeTime % kSecond == 0 && identity.changeTime % kSecond == 0;
  return wholeSeconds ? 2 * kSecond : kSecond / 20;
}

void JobFileCache::BeginRebuild(const FolderView& jobs, std::uint64_t now) {
  now_ = now;
  auto realFolder = platform::FolderIdentity(jobs.real);
  auto copyFolder = jobs.copy.empty() ? std::nullopt : platform::FolderIdentity(jobs.copy);
  if (realFolder != realFolder_ || copyFolder != copyFolder_) Clear();
  realFolder_ = std::move(realFolder);
  copyFolder_ = std::move(copyFolder);
  for (Files* files : {&real_, &copy_})
    for (auto& [name, kept] : *files) kept.listed = false;
}

const JobFileReading* JobFileCache::Find(Side side, const platform::FolderEntry& entry) {
  if (!entry.identityKnown) return nullptr;
  Files& files = FilesOf(side);
  const auto found = files.find(entry.name);
  if (found == files.end()) return nullptr;
  if (found->second.identity != entry.identity) {
    files.erase(found);
    return nullptr;
  }
  found->second.listed = true;
  return &found->second.reading;
}

const JobFileReading* JobFileCache::Keep(Side side, const platform::FolderEntry& entry,
                                         JobFileReading& reading) {
  const bool folderKnown = side == Side::Real ? realFolder_.has_value() : copyFolder_.has_value();
  if (!entry.identityKnown || !folderKnown) return nullptr;
  // A file written within the file system's resolution of the rebuild's start could be
  // written again, same size, same time, after it was read.
  const platform::FileIdentity& identity = entry.identity;
  if (std::max(identity.writeTime, identity.changeTime) + RecentSpanOf(identity) >= now_)
    return nullptr;
  Kept& kept = FilesOf(side)[entry.name];
  kept.identity = identity;
  kept.reading.text = std::move(reading.text);
  kept.reading.scheduled = reading.scheduled;
  if (keeps_ == Keeps::TextsAndItems) kept.reading.schedule = std::move(reading.schedule);
  kept.listed = true;
  return &kept.reading;
}

void JobFileCache::EndRebuild() {
  for (Files* files : {&real_, &copy_})
    std::erase_if(*files, [](const auto& file) { return !file.second.listed; });
}

void JobFileCache::Clear() {
  real_.clear();
  copy_.clear();
  realFolder_.reset();
  copyFolder_.reset();
}
