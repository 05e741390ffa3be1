// What only the Windows search reports: hidden and system attributes, the raw find data, and
// each entry's identity from the folder's listing by file ID.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "fakes/FakeClock.h"
#include "fakes/TempFolder.h"
#include "listing/Directory.h"
#include "platform/FolderSearch.h"
#include "platform/win32/FileCalls.h"

namespace {

TEST(FolderSearchWin32, HiddenAndSystemEntriesAreListedAndMarked) {
  TempFolder folder;
  const std::string both = folder.Write("both.txt", "");
  const std::string hidden = folder.Write("hidden.txt", "");
  const std::string system = folder.Write("system.txt", "");
  ASSERT_TRUE(SetFileAttributesA(
      both.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA(system.c_str(), FILE_ATTRIBUTE_SYSTEM));

  FakeClock clock(2026, 12, 9);
  const FDirectory listing(folder.Path(), ":Temporary Internet Files:RECYCLER:", clock);
  ASSERT_EQ(listing.entries.LineCount(), 3);
  for (int i = 0; i < listing.entries.LineCount(); ++i) {
    const std::string entry = listing.GetEntry(i);
    SCOPED_TRACE(entry);
    Tokens tokens(entry);
    const std::string name = tokens.Value("name");
    const unsigned long attrib = std::stoul(tokens.Value("attrib"));
    if (name == "both.txt") {
      EXPECT_EQ(attrib & 0x6, 0x6u);
      EXPECT_NE(entry.find(",system=true,hidden=true,attrib="), std::string::npos);
    } else if (name == "hidden.txt") {
      EXPECT_EQ(attrib & 0x6, 0x2u);
      EXPECT_NE(entry.find(",hidden=true,attrib="), std::string::npos);
      EXPECT_EQ(tokens.Value("system"), "");
    } else {
      EXPECT_EQ(name, "system.txt");
      EXPECT_EQ(attrib & 0x6, 0x4u);
      EXPECT_NE(entry.find(",system=true,attrib="), std::string::npos);
      EXPECT_EQ(tokens.Value("hidden"), "");
    }
    // last_write directly precedes the optional items.
    EXPECT_NE(entry.find(",last_write="), std::string::npos);
  }
}

TEST(FolderSearchWin32, ReportsTheRawFindData) {
  TempFolder folder;
  const std::string path = folder.Write("data.bin", "123");
  WIN32_FIND_DATAA expected{};
  HANDLE h = FindFirstFileA(path.c_str(), &expected);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);

  platform::FolderSearch search(folder.Path() + "*");
  platform::FolderEntry entry;
  bool seen = false;
  while (search.Next(entry)) {
    if (entry.name != "data.bin") continue;
    seen = true;
    EXPECT_EQ(entry.attributes, expected.dwFileAttributes);
    EXPECT_EQ(entry.sizeLow, 3u);
    EXPECT_EQ(entry.lastWriteTime,
              (static_cast<std::uint64_t>(expected.ftLastWriteTime.dwHighDateTime) << 32) |
                  expected.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(entry.creationTime,
              (static_cast<std::uint64_t>(expected.ftCreationTime.dwHighDateTime) << 32) |
                  expected.ftCreationTime.dwLowDateTime);
  }
  EXPECT_TRUE(seen);
}

std::map<std::string, platform::FolderEntry> Listing(const std::string& folder) {
  std::map<std::string, platform::FolderEntry> found;
  platform::FolderSearch search(folder + "*");
  for (platform::FolderEntry entry; search.Next(entry);) found[entry.name] = entry;
  return found;
}

std::uint64_t Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Until the clock is well past `changeTime`, so that the next change of the file is stamped
// later even where the file system stamps with a coarse clock.
void WaitUntilPast(std::uint64_t changeTime) {
  constexpr std::uint64_t kMargin = 50 * 10'000;  // 50 ms in 100 ns ticks
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Now() <= changeTime + kMargin && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(Now(), changeTime + kMargin);
}

void SetLastWrite(const std::string& path, std::uint64_t creation, std::uint64_t lastWrite) {
  const HANDLE file =
      CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const FILETIME born{static_cast<DWORD>(creation), static_cast<DWORD>(creation >> 32)};
  const FILETIME written{static_cast<DWORD>(lastWrite), static_cast<DWORD>(lastWrite >> 32)};
  EXPECT_TRUE(SetFileTime(file, &born, nullptr, &written));
  CloseHandle(file);
}

// Each way a job file becomes another version while its size, and its times where the change
// lets them, stay as they were: only the file ID or the change time can tell.
TEST(FolderSearchWin32, EachVersionOfAFileHasAnIdentityOfItsOwn) {
  struct Change {
    const char* label;
    std::function<void(const TempFolder&, const platform::FolderEntry& before)> make;
  };
  const std::string kBytes = "schedule=1\r\n";
  const Change changes[] = {
      {"rewritten with the same size, its times put back",
       [](const TempFolder& folder, const platform::FolderEntry& before) {
         const std::string path = folder.Write("job.hvj", "schedule=2\r\n");
         SetLastWrite(path, before.creationTime, before.lastWriteTime);
       }},
      {"replaced by a file of the same size and times",
       [](const TempFolder& folder, const platform::FolderEntry& before) {
         const std::string path = folder.Write("job.new", "schedule=2\r\n");
         SetLastWrite(path, before.creationTime, before.lastWriteTime);
         ASSERT_TRUE(MoveFileExA(path.c_str(), folder.PathOf("job.hvj").c_str(),
                                 MOVEFILE_REPLACE_EXISTING));
       }},
      {"given another attribute",
       [](const TempFolder& folder, const platform::FolderEntry&) {
         ASSERT_TRUE(SetFileAttributesA(folder.PathOf("job.hvj").c_str(), FILE_ATTRIBUTE_HIDDEN));
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.label);
    TempFolder folder;
    folder.Write("job.hvj", kBytes);
    const platform::FolderEntry before = Listing(folder.Path()).at("job.hvj");
    ASSERT_TRUE(before.identityKnown);
    EXPECT_EQ(before.identity.size, kBytes.size());
    EXPECT_EQ(before.identity.writeTime, before.lastWriteTime);
    EXPECT_EQ(before.identity.volume, platform::FolderIdentity(folder.Path())->volume);
    const platform::FolderEntry again = Listing(folder.Path()).at("job.hvj");
    ASSERT_TRUE(again.identityKnown);
    EXPECT_EQ(again.identity, before.identity);

    WaitUntilPast(before.identity.changeTime);
    change.make(folder, before);
    const platform::FolderEntry after = Listing(folder.Path()).at("job.hvj");
    ASSERT_TRUE(after.identityKnown);
    EXPECT_EQ(after.identity.size, before.identity.size);
    EXPECT_EQ(after.identity.writeTime, before.identity.writeTime);
    EXPECT_NE(after.identity, before.identity);
  }
}

// Every entry of a folder larger than one batch of the listing by file ID has its own.
TEST(FolderSearchWin32, EveryEntryOfALargeFolderHasItsOwnIdentity) {
  TempFolder folder;
  constexpr int kFiles = 700;
  for (int i = 0; i < kFiles; ++i) folder.Write("job" + std::to_string(i) + ".hvj", "");
  const auto found = Listing(folder.Path());
  ASSERT_EQ(found.size(), kFiles + 2u);
  std::set<std::uint64_t> ids;
  for (const auto& [name, entry] : found) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(entry.identityKnown);
    EXPECT_EQ(entry.identity.size, 0u);
    EXPECT_EQ(entry.identity.writeTime, entry.lastWriteTime);
    if (name != "..") ids.insert(entry.identity.fileId);
  }
  EXPECT_EQ(ids.size(), kFiles + 1u);
  EXPECT_EQ(found.at(".").identity.fileId, platform::FolderIdentity(folder.Path())->fileId);
}

// Names the code page writes only approximately ("\u0101" as "a") may read as another entry's
// name: no entry of such a name gets an identity, which might be the other's.
TEST(FolderSearchWin32, NoIdentityGoesWithANameTwoEntriesMayHave) {
  const std::wstring name = L"f\u0101.hvj";
  BOOL lossy = FALSE;
  char ignored[64];
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, ignored, sizeof ignored,
                      nullptr, &lossy);
  if (!lossy) GTEST_SKIP() << "the code page " << GetACP() << " writes the name";
  TempFolder folder;
  folder.Write("fa.hvj", "");
  folder.Write("plain.hvj", "");
  const std::wstring approximate = folder.Root().wstring() + L"\\" + name;
  const HANDLE file =
      CreateFileW(approximate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  platform::FolderSearch search(folder.Path() + "*");
  int others = 0;
  for (platform::FolderEntry entry; search.Next(entry);) {
    SCOPED_TRACE(entry.name);
    if (entry.name == "plain.hvj" || entry.name == "." || entry.name == "..") {
      EXPECT_TRUE(entry.identityKnown);
    } else {
      ++others;
      EXPECT_FALSE(entry.identityKnown);
    }
  }
  EXPECT_EQ(others, 2);
}

TEST(FolderSearchWin32, FolderIdentityTellsAFolderReplacedByAnotherOfItsName) {
  TempFolder folder;
  const std::string jobs = folder.PathOf("jobs\\");
  ASSERT_TRUE(CreateDirectoryA(jobs.c_str(), nullptr));
  const auto first = platform::FolderIdentity(jobs);
  ASSERT_TRUE(first);
  EXPECT_NE(first->fileId, 0u);
  EXPECT_EQ(platform::FolderIdentity(folder.PathOf("jobs")), first);
  // Files coming and going leave it as it was.
  folder.Write("jobs\\a.hvj", "x");
  EXPECT_EQ(platform::FolderIdentity(jobs), first);

  // Made before the first is moved away, so that it cannot take the first one's place.
  ASSERT_TRUE(CreateDirectoryA(folder.PathOf("jobs.new").c_str(), nullptr));
  ASSERT_TRUE(MoveFileExA(folder.PathOf("jobs").c_str(), folder.PathOf("jobs.old").c_str(), 0));
  ASSERT_TRUE(MoveFileExA(folder.PathOf("jobs.new").c_str(), folder.PathOf("jobs").c_str(), 0));
  const auto second = platform::FolderIdentity(jobs);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->volume, first->volume);
  EXPECT_NE(second->fileId, first->fileId);
  EXPECT_EQ(platform::FolderIdentity(folder.PathOf("jobs.old\\")), first);

  EXPECT_FALSE(platform::FolderIdentity(folder.PathOf("missing\\")));
}

// The calls of the listing by file ID, faulty as a test wants them, counted; the real ones back
// at the end.
struct FolderCallFaults {
  static inline int opened = 0, closed = 0, batches = 0;
  static inline std::function<bool(int batch)> batchFails;  // given the batch's number from 1
  static inline std::string reparsePoint;                   // reported as a link
  // Rewritten after the search found it, before the listing by file ID read it.
  static inline std::string rewrittenBetween;

  FolderCallFaults() {
    opened = closed = batches = 0;
    batchFails = [](int) { return false; };
    reparsePoint.clear();
    rewrittenBetween.clear();
    platform::FolderSearchCalls& calls = platform::SystemFolderSearchCalls();
    calls.createFile = [](LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile) {
      const HANDLE folder = platform::RealFolderSearchCalls().createFile(
          path, access, share, security, disposition, flags, templateFile);
      if (folder != INVALID_HANDLE_VALUE) ++opened;
      return folder;
    };
    calls.closeHandle = [](HANDLE handle) {
      ++closed;
      return platform::RealFolderSearchCalls().closeHandle(handle);
    };
    calls.getFileInformationByHandleEx = [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                            LPVOID buffer, DWORD size) -> BOOL {
      if (batchFails(++batches)) {
        SetLastError(ERROR_CRC);
        return FALSE;
      }
      if (!platform::RealFolderSearchCalls().getFileInformationByHandleEx(file, kind, buffer, size))
        return FALSE;
      for (auto* info = static_cast<unsigned char*>(buffer);;) {
        auto& entry = *reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(info);
        const std::wstring name(entry.FileName, entry.FileNameLength / 2);
        if (name == std::wstring(reparsePoint.begin(), reparsePoint.end()))
          entry.FileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (name == std::wstring(rewrittenBetween.begin(), rewrittenBetween.end()))
          ++entry.LastWriteTime.QuadPart;
        if (entry.NextEntryOffset == 0) return TRUE;
        info += entry.NextEntryOffset;
      }
    };
    calls.findFirstFile = [](LPCSTR pattern, LPWIN32_FIND_DATAA data) {
      const HANDLE search = platform::RealFolderSearchCalls().findFirstFile(pattern, data);
      if (search != INVALID_HANDLE_VALUE && data->cFileName == reparsePoint)
        data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
      return search;
    };
    calls.findNextFile = [](HANDLE search, LPWIN32_FIND_DATAA data) {
      if (!platform::RealFolderSearchCalls().findNextFile(search, data)) return FALSE;
      if (data->cFileName == reparsePoint) data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
      return TRUE;
    };
  }
  ~FolderCallFaults() { platform::SystemFolderSearchCalls() = platform::RealFolderSearchCalls(); }
};

// A link or junction, whose target may change while the entry does not, has no identity; nor
// has a file that the two readings of the folder found in different versions.
TEST(FolderSearchWin32, NoIdentityForALinkOrAFileChangedBetweenTheReadings) {
  TempFolder folder;
  for (const char* name : {"job.hvj", "link.hvj", "changing.hvj"}) folder.Write(name, "x");
  const FolderCallFaults faults;
  FolderCallFaults::reparsePoint = "link.hvj";
  FolderCallFaults::rewrittenBetween = "changing.hvj";
  const auto found = Listing(folder.Path());
  EXPECT_TRUE(found.at("job.hvj").identityKnown);
  EXPECT_NE(found.at("link.hvj").attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_FALSE(found.at("link.hvj").identityKnown);
  EXPECT_FALSE(found.at("changing.hvj").identityKnown);
}

// Whatever call of the listing by file ID fails, the search lists what it lists without one,
// with no identity at all (a name it did not reach might be one two entries may have), and
// the folder it opened is closed again.
TEST(FolderSearchWin32, AListingByFileIdThatFailsLeavesEveryIdentityUnknown) {
  TempFolder folder;
  for (const char* name : {"a.hvj", "b.hvj", "c.hvj"}) folder.Write(name, "x");
  {
    const FolderCallFaults counted;
    EXPECT_EQ(Listing(folder.Path()).size(), 5u);
    EXPECT_EQ(FolderCallFaults::opened, 1);  // the folder, and none of its files
    EXPECT_EQ(FolderCallFaults::closed, 1);
    EXPECT_EQ(FolderCallFaults::batches, 2);  // all of it, then the end
  }
  struct Fault {
    const char* label;
    std::function<void(platform::FolderSearchCalls&)> make;
  };
  const Fault faults[] = {
      {"the folder cannot be opened",
       [](platform::FolderSearchCalls& calls) {
         calls.createFile = [](LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
           SetLastError(ERROR_ACCESS_DENIED);
           return INVALID_HANDLE_VALUE;
         };
       }},
      {"its volume cannot be had",
       [](platform::FolderSearchCalls& calls) {
         calls.getFileInformationByHandle = [](HANDLE, LPBY_HANDLE_FILE_INFORMATION) {
           SetLastError(ERROR_CRC);
           return FALSE;
         };
       }},
      {"the first batch fails",
       [](platform::FolderSearchCalls&) {
         FolderCallFaults::batchFails = [](int batch) { return batch == 1; };
       }},
      {"the end is a failure",
       [](platform::FolderSearchCalls&) {
         FolderCallFaults::batchFails = [](int batch) { return batch == 2; };
       }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.label);
    const FolderCallFaults faulty;
    fault.make(platform::SystemFolderSearchCalls());
    const auto found = Listing(folder.Path());
    EXPECT_EQ(found.size(), 5u);
    for (const auto& [name, entry] : found) EXPECT_FALSE(entry.identityKnown) << name;
    EXPECT_EQ(FolderCallFaults::closed, FolderCallFaults::opened);
  }
}

}  // namespace

#endif  // _WIN32
