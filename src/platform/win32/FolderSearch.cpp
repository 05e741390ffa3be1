// Folder search on Windows: FindFirstFileA / FindNextFileA give the entries; the folder's
// listing by file ID (GetFileInformationByHandleEx), read once beside them, gives what
// identifies each. Nothing of the folder's files is opened.

#include "platform/FolderSearch.h"

#include <windows.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "foundation/Exception.h"
#include "platform/win32/CopyPaths.h"
#include "platform/win32/FileCalls.h"
#include "platform/win32/Win32Error.h"

namespace platform {

namespace {

constexpr FolderSearchCalls kRealFolderSearchCalls{FindFirstFileA,
                                                   FindNextFileA,
                                                   FindClose,
                                                   CreateFileA,
                                                   CreateFileW,
                                                   GetFileInformationByHandle,
                                                   GetFileInformationByHandleEx,
                                                   CloseHandle};
FolderSearchCalls folderSearchCalls = kRealFolderSearchCalls;

std::uint64_t Ticks(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The folder part of a search pattern: up to its last separator, or the drive's colon.
std::string FolderOf(const std::string& pattern) {
  const auto end = pattern.find_last_of("\\/:");
  return end == std::string::npos ? "." : pattern.substr(0, end + 1);
}

}  // namespace

FolderSearchCalls& SystemFolderSearchCalls() { return folderSearchCalls; }
const FolderSearchCalls& RealFolderSearchCalls() { return kRealFolderSearchCalls; }

namespace {

// A folder of a user's copy that the ANSI calls cannot reach (it has no short name) is
// searched by the wide calls; what they find is given as the ANSI calls give it.
void AsAnsi(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* data) {
  data->dwFileAttributes = wide.dwFileAttributes;
  data->ftCreationTime = wide.ftCreationTime;
  data->ftLastAccessTime = wide.ftLastAccessTime;
  data->ftLastWriteTime = wide.ftLastWriteTime;
  data->nFileSizeHigh = wide.nFileSizeHigh;
  data->nFileSizeLow = wide.nFileSizeLow;
  // A name the code page cannot write comes out with '?', which no file's name holds: such
  // an entry is listed but not found again by its name.
  if (WideCharToMultiByte(CP_ACP, 0, wide.cFileName, -1, data->cFileName, sizeof data->cFileName,
                          nullptr, nullptr) == 0)
    data->cFileName[0] = '\0';
  WideCharToMultiByte(CP_ACP, 0, wide.cAlternateFileName, -1, data->cAlternateFileName,
                      sizeof data->cAlternateFileName, nullptr, nullptr);
}

HANDLE FindFirstWide(const std::wstring& pattern, WIN32_FIND_DATAA* data) {
  WIN32_FIND_DATAW wide{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &wide);
  if (search != INVALID_HANDLE_VALUE) AsAnsi(wide, data);
  return search;
}

BOOL WINAPI FindNextWide(HANDLE search, WIN32_FIND_DATAA* data) {
  WIN32_FIND_DATAW wide{};
  if (!FindNextFileW(search, &wide)) return FALSE;
  AsAnsi(wide, data);
  return TRUE;
}

// A folder held open by its path as the search reaches it, for reading about the folder
// itself; it follows links as the search does.
class OpenFolder {
 public:
  OpenFolder(const std::string& folder, DWORD access) {
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    constexpr DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // what opens a folder
    const auto& calls = folderSearchCalls;
    if (const auto wide = WideOnlyPath(folder))
      handle_ =
          calls.createFileW(wide->c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
    else
      handle_ = calls.createFile(ReachablePath(folder).c_str(), access, share, nullptr,
                                 OPEN_EXISTING, flags, nullptr);
  }
  ~OpenFolder() {
    if (handle_ != INVALID_HANDLE_VALUE) folderSearchCalls.closeHandle(handle_);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // The folder's own information (its volume, its file ID); nothing when it cannot be had.
  std::optional<BY_HANDLE_FILE_INFORMATION> Own() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle_ == INVALID_HANDLE_VALUE ||
        !folderSearchCalls.getFileInformationByHandle(handle_, &info))
      return std::nullopt;
    return info;
  }
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// What the listing by file ID tells of each entry, kept under the name the ANSI calls give
// the entry. The search attaches an identity to the entry of that name only where its find
// data agree with this: where they differ, the file changed between the two readings.
// identityKnown is false for a reparse point (a link's or junction's target may change while
// the entry does not), where the file system keeps no file ID or change time to tell versions
// apart, and under a name that two entries may have.
using ListedByName = std::unordered_map<std::string, FolderEntry>;

FolderEntry ListedOf(const FILE_ID_BOTH_DIR_INFO& info, DWORD volume) {
  const auto value = [](const LARGE_INTEGER& n) { return static_cast<std::uint64_t>(n.QuadPart); };
  FolderEntry each;
  each.attributes = info.FileAttributes;
  each.creationTime = value(info.CreationTime);
  each.lastWriteTime = value(info.LastWriteTime);
  each.identity = FileIdentity{volume, value(info.FileId), value(info.EndOfFile),
                               each.lastWriteTime, value(info.ChangeTime)};
  each.identityKnown = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                       each.identity.fileId != 0 && each.identity.fileId != ~std::uint64_t{0} &&
                       each.identity.changeTime != 0;
  return each;
}

std::string InCodePage(const std::wstring& name, DWORD flags) {
  const int length = static_cast<int>(name.size());
  const int size =
      WideCharToMultiByte(CP_ACP, flags, name.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, flags, name.data(), length, text.data(), size, nullptr, nullptr);
  return text;
}

bool ReadsBackAs(const std::string& text, const std::wstring& name) {
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (size != static_cast<int>(name.size())) return false;
  std::wstring back(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, back.data(), size);
  return back == name;
}

// Keeps `each` under the name the ANSI calls give the entry `name` (as the folder holds it).
// A name that the code page writes exactly comes out as written. Any other comes out best
// fitted ("\u0101" as "a"), with '?', or cut short at MAX_PATH, and may then read as the
// name of another entry: each such form is marked as a name two entries may have.
void KeepUnderAnsiName(ListedByName& listed, const std::wstring& name, const FolderEntry& each) {
  const auto mayBeTwice = [&](const std::string& form) {
    if (!form.empty()) listed[form].identityKnown = false;
  };
  const std::string text = InCodePage(name, 0);
  if (!text.empty() && text.size() < MAX_PATH && ReadsBackAs(text, name)) {
    const auto [at, first] = listed.try_emplace(text, each);
    if (!first) at->second.identityKnown = false;
    return;
  }
  mayBeTwice(text);
  mayBeTwice(text.substr(0, MAX_PATH - 1));
  mayBeTwice(InCodePage(name, WC_NO_BEST_FIT_CHARS));
}

// The folder's listing by file ID, a batch of entries per call. Nothing at all when a call
// fails: a name it did not reach could be one that two entries may have.
ListedByName ListByFileId(const std::string& folder) {
  const OpenFolder open(folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES);
  const auto own = open.Own();
  if (!own) return {};
  constexpr DWORD kBatchBytes = 64 * 1024;  // what a network share answers at most
  std::vector<std::uint64_t> batch(kBatchBytes / sizeof(std::uint64_t));  // 8-byte aligned
  const auto* bytes = reinterpret_cast<const unsigned char*>(batch.data());
  ListedByName listed;
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;;
       kind = FileIdBothDirectoryInfo) {
    if (!folderSearchCalls.getFileInformationByHandleEx(open.Handle(), kind, batch.data(),
                                                        kBatchBytes))
      return GetLastError() == ERROR_NO_MORE_FILES ? listed : ListedByName{};
    constexpr std::size_t kNameAt = offsetof(FILE_ID_BOTH_DIR_INFO, FileName);
    for (std::size_t offset = 0;;) {
      const auto& info = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
      if (offset + kNameAt > kBatchBytes || offset + kNameAt + info.FileNameLength > kBatchBytes)
        return {};  // not what the system answers: trust none of it
      KeepUnderAnsiName(listed, std::wstring(info.FileName, info.FileNameLength / sizeof(WCHAR)),
                        ListedOf(info, own->dwVolumeSerialNumber));
      if (info.NextEntryOffset == 0) break;
      offset += info.NextEntryOffset;
    }
  }
}

}  // namespace

// FindFirstFileA already returns the first entry, so it waits here until Next asks.
struct FolderSearch::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA data{};
  bool pending = false;
  bool wide = false;  // searched by the wide calls
  std::string pattern;
  ListedByName listed;
};

FolderSearch::FolderSearch(const std::string& pattern) : state_(std::make_unique<State>()) {
  state_->pattern = pattern;
  if (const auto wide = WideOnlyPath(pattern)) {
    state_->wide = true;
    state_->handle = FindFirstWide(*wide, &state_->data);
  } else {
    state_->handle = folderSearchCalls.findFirstFile(ReachablePath(pattern).c_str(), &state_->data);
  }
  state_->pending = state_->handle != INVALID_HANDLE_VALUE;
  if (state_->pending) state_->listed = ListByFileId(FolderOf(pattern));
}

// The listing carries each entry's status already: the folder is read every time.
FolderSearch::FolderSearch(const std::string& pattern, const FileIdentity&,
                           const std::vector<std::string>&)
    : FolderSearch(pattern) {}

const std::optional<FileIdentity>& FolderSearch::FolderVersion() const {
  static const std::optional<FileIdentity> none;
  return none;
}

bool FolderSearch::ReadsFolder() const { return true; }

FolderSearch::~FolderSearch() {
  if (state_->handle != INVALID_HANDLE_VALUE) folderSearchCalls.findClose(state_->handle);
}

bool FolderSearch::Next(FolderEntry& entry) {
  if (state_->handle == INVALID_HANDLE_VALUE) return false;
  const auto findNext = state_->wide ? FindNextWide : folderSearchCalls.findNextFile;
  if (!state_->pending && !findNext(state_->handle, &state_->data)) {
    const DWORD error = GetLastError();
    folderSearchCalls.findClose(state_->handle);
    state_->handle = INVALID_HANDLE_VALUE;
    if (error == ERROR_NO_MORE_FILES) return false;
    throw Exception("Cannot list folder " + FolderOf(state_->pattern) + ": " +
                    Win32ErrorText("FindNextFileA", error));
  }
  state_->pending = false;
  const WIN32_FIND_DATAA& d = state_->data;
  entry.name = d.cFileName;
  entry.attributes = d.dwFileAttributes;
  entry.creationTime = Ticks(d.ftCreationTime);
  entry.lastAccessTime = Ticks(d.ftLastAccessTime);
  entry.lastWriteTime = Ticks(d.ftLastWriteTime);
  entry.sizeHigh = d.nFileSizeHigh;
  entry.sizeLow = d.nFileSizeLow;
  const auto listed = state_->listed.find(entry.name);
  entry.identityKnown =
      listed != state_->listed.end() && listed->second.identityKnown &&
      listed->second.attributes == entry.attributes &&
      listed->second.creationTime == entry.creationTime &&
      listed->second.lastWriteTime == entry.lastWriteTime &&
      listed->second.identity.size == ((std::uint64_t{entry.sizeHigh} << 32) | entry.sizeLow);
  entry.identity = entry.identityKnown ? listed->second.identity : FileIdentity{};
  return true;
}

std::optional<FileIdentity> FolderIdentity(const std::string& folder) {
  const auto own = OpenFolder(folder, FILE_READ_ATTRIBUTES).Own();
  if (!own) return std::nullopt;
  return FileIdentity{own->dwVolumeSerialNumber,
                      (std::uint64_t{own->nFileIndexHigh} << 32) | own->nFileIndexLow};
}

}  // namespace platform
