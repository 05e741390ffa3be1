#include "platform/FolderSearch.h"

#include <windows.h>

#include "foundation/Exception.h"
#include "platform/win32/CopyPaths.h"
#include "platform/win32/FileCalls.h"
#include "platform/win32/Win32Error.h"

namespace platform {

namespace {

constexpr FolderSearchCalls kRealFolderSearchCalls{FindFirstFileA, FindNextFileA, FindClose};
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

}  // namespace

// FindFirstFileA already returns the first entry, so it waits here until Next asks.
struct FolderSearch::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA data{};
  bool pending = false;
  bool wide = false;  // searched by the wide calls
  std::string pattern;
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
}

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
  return true;
}

// Not told yet on Windows: a reader that keeps what it read keeps nothing.
std::optional<FileIdentity> FolderIdentity(const std::string&) { return std::nullopt; }

}  // namespace platform
