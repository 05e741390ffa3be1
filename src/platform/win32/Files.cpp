#include "platform/Files.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Exception.h"
#include "platform/TextCompare.h"
#include "platform/win32/CopyPaths.h"
#include "platform/win32/FileCalls.h"
#include "platform/win32/ShortPathCall.h"
#include "platform/win32/Win32Error.h"

namespace platform {

namespace {

constexpr FileCalls kRealFileCalls{CreateFileA, ReadFile,    WriteFile,  FlushFileBuffers,
                                   CloseHandle, MoveFileExA, DeleteFileA};
FileCalls fileCalls = kRealFileCalls;

}  // namespace

FileCalls& SystemFileCalls() { return fileCalls; }
const FileCalls& RealFileCalls() { return kRealFileCalls; }

const char kPathSeparator = '\\';

namespace {

// Nothing: the real call. Constant-initialized, so that a test build may set it before main.
ShortPathCall shortPathCall = nullptr;

// Asks `call` for a UTF-16 text, growing the buffer while the answer does not fit. A call
// that cuts the text without failing answers `size` or more, one that needs more answers
// the size it needs; 0 is a failure.
template <typename Call>
std::wstring WideAnswer(const char* name, Call call) {
  // The longest path Windows has is 32767 UTF-16 units.
  constexpr DWORD kLongestPath = 32767 + 1;
  std::wstring text(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) throw Exception(Win32ErrorText(name, GetLastError()));
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    if (text.size() > kLongestPath)
      throw Exception(std::string(name) + " failed: the program's path is longer than any path");
    text.resize(std::max<std::size_t>(length + 1, text.size() * 2));
  }
}

// `wide` in the system's ANSI code page, as the ANSI calls take it. `exact` tells whether the
// code page writes every character: converted back it must give the same text. A character
// it cannot write becomes '?', never a look-alike (best fit would make "Ŕ" an "R", the name of
// another file), and '?' is in no file's name.
struct AnsiText {
  std::string text;
  bool exact = true;
};
AnsiText InAnsiCodePage(const std::wstring& wide) {
  AnsiText ansi;
  if (wide.empty()) return ansi;
  // UTF-8 as the code page writes everything, and takes no flags.
  const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int wideLength = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  ansi.text.resize(static_cast<std::size_t>(std::max(size, 0)));
  WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, ansi.text.data(), size, nullptr,
                      nullptr);
  std::wstring back(wide.size(), L'\0');
  const int backLength =
      size > 0 ? MultiByteToWideChar(CP_ACP, 0, ansi.text.data(), size, back.data(), wideLength)
               : 0;
  ansi.exact = backLength == wideLength && back == wide;
  return ansi;
}

std::wstring FromAnsiCodePage(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(length, 0)));
  return wide;
}

ShortPathCall ShortNameCall() { return shortPathCall ? shortPathCall : GetShortPathNameW; }

// What the path call `call` (GetLongPathNameW or GetShortPathNameW) answers for `path`;
// nothing when it fails, as for a path that does not exist.
template <typename Call>
std::optional<std::wstring> PathAnswer(Call call, const std::wstring& path) {
  try {
    return WideAnswer(
        "", [&](wchar_t* buffer, DWORD size) { return call(path.c_str(), buffer, size); });
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// `path` with its longest part that exists put through `call`, the rest as it is: the calls
// answer only for a path that exists, and the end of a path may not be made yet.
template <typename Call>
std::wstring WithExistingPartAs(const std::wstring& path, Call call) {
  // From the whole path up to the drive's root, one folder at a time.
  for (std::size_t end = path.size(); end > 3;) {
    if (const auto answer = PathAnswer(call, path.substr(0, end)))
      return *answer + path.substr(end);
    const std::size_t separator = path.find_last_of(L"\\/", end - 2);
    if (separator == std::wstring::npos) break;
    end = separator + 1;
  }
  return path;
}

}  // namespace

ShortPathCall& SystemShortPathCall() { return shortPathCall; }

std::string ExecutablePath() {
  const std::wstring path = WideAnswer("GetModuleFileNameW", [](wchar_t* buffer, DWORD size) {
    return GetModuleFileNameW(nullptr, buffer, size);
  });
  const AnsiText ansi = InAnsiCodePage(path);
  if (ansi.exact) return ansi.text;
  // A folder whose name the code page cannot write: the ANSI path would hold '?' in its
  // place and lead nowhere. Its short name is plain ASCII where the volume keeps short names;
  // where it keeps none, the call gives the long path back.
  const ShortPathCall shortName = ShortNameCall();
  std::wstring shortPath;
  try {
    shortPath = WideAnswer("GetShortPathNameW", [&](wchar_t* buffer, DWORD size) {
      return shortName(path.c_str(), buffer, size);
    });
  } catch (const Exception&) {
    // No short name either way.
  }
  const AnsiText shortAnsi = InAnsiCodePage(shortPath);
  if (!shortPath.empty() && shortAnsi.exact) return shortAnsi.text;
  throw Exception("Cannot name the program's folder in the system's code page (" +
                  std::to_string(GetACP()) + "), and it has no short name: " + ansi.text +
                  ". Install the program in a folder whose name that code page can write");
}

std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : path;
}

namespace {

// The attributes of what `path` names, asked by the ANSI call, or by the wide one where only
// that reaches it.
DWORD AttributesOf(const std::string& path) {
  if (const auto wide = WideOnlyPath(path)) return GetFileAttributesW(wide->c_str());
  return GetFileAttributesA(ReachablePath(path).c_str());
}

// `path` opened for reading, by the table's ANSI call, or by the wide one where only that
// reaches it.
HANDLE OpenForReading(const std::string& path, DWORD share) {
  if (const auto wide = WideOnlyPath(path))
    return CreateFileW(wide->c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  return fileCalls.createFile(ReachablePath(path).c_str(), GENERIC_READ, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileContents ReadWholeFile(const std::string& path, ReadSharing sharing) {
  const FileCalls& calls = fileCalls;
  FileContents contents;
  // ReadersOnly: others may read meanwhile; a file open elsewhere for writing cannot be
  // opened. Everyone: a save that replaces the file meanwhile goes ahead.
  const DWORD share = sharing == ReadSharing::Everyone
                          ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                          : FILE_SHARE_READ;
  const HANDLE file = OpenForReading(path, share);
  if (file == INVALID_HANDLE_VALUE) return contents;
  char buffer[65536];
  contents.outcome = ReadOutcome::Read;
  for (;;) {
    DWORD got = 0;
    if (!calls.readFile(file, buffer, sizeof buffer, &got, nullptr)) {
      contents = FileContents{ReadOutcome::ReadFailed, {}};
      break;
    }
    if (got == 0) break;  // the end of the file
    contents.bytes.append(buffer, got);
  }
  // Everything has been read or the read has failed already: a failing close of a file
  // opened for reading loses nothing.
  calls.closeHandle(file);
  return contents;
}

std::optional<std::string> UnsafeToRunReason(const std::string&, FolderCheck) {
  return std::nullopt;
}

std::optional<std::string> UnsafeFolderReason(const std::string&) { return std::nullopt; }
std::optional<std::string> UnsafeLinkReason(const std::string&) { return std::nullopt; }

std::optional<std::string> UnsafeEntryReason(const FolderEntry&) { return std::nullopt; }
FolderLook LookAtFolderOf(const std::string&) { return {}; }

namespace {

HANDLE HandleOf(long long value) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value)); }

}  // namespace

InputFile::InputFile(const std::string& path, ReadSharing sharing, FollowLinks) {
  const DWORD share = sharing == ReadSharing::Everyone
                          ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                          : FILE_SHARE_READ;
  const HANDLE file = OpenForReading(path, share);
  handle_ = file == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(file);
}

InputFile::~InputFile() {
  // Opened for reading: a failing close loses nothing.
  if (handle_ != -1) fileCalls.closeHandle(HandleOf(handle_));
}

bool InputFile::IsOpen() const { return handle_ != -1; }

std::optional<std::string> InputFile::UnsafeToRunReason() const { return std::nullopt; }

long long InputFile::Read(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD asked = size > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(size);
  if (!fileCalls.readFile(HandleOf(handle_), buffer, asked, &got, nullptr))
    return -1;
  return got;
}

namespace {

// A name beside `path` for a new temporary file that nobody can guess beforehand, no longer
// than the file's own name with ".tmp": as many random letters and digits as the name has
// characters ("qelvarn.dat" gives "<11 of them>.tmp", about 36^11 names). The ANSI calls
// take at most MAX_PATH - 1 characters, so a save must reach no further than the ".tmp" of
// old did: a store whose path the calls take is saved. Letters of one case only: a name is
// the same file whatever the case of its letters.
template <typename Text>
Text TemporaryNameBeside(const Text& path) {
  static constexpr char kSymbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t nameStart = path.find_last_of(Text{'\\', '/', ':'}) + 1;  // npos + 1 is 0
  std::random_device random;
  Text temporary = path.substr(0, nameStart);
  for (std::size_t i = nameStart; i < path.size(); ++i)
    temporary += static_cast<typename Text::value_type>(kSymbols[random() % (sizeof kSymbols - 1)]);
  return temporary + Text{'.', 't', 'm', 'p'};
}

// The calls of a save that take a path: the table's ANSI ones, and the wide ones for a path
// that only they reach.
struct AnsiPathCalls {
  using Text = std::string;
  const FileCalls& calls;
  HANDLE CreateNew(const Text& path) const {
    return calls.createFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  bool Replace(const Text& from, const Text& to) const {
    return calls.moveFileEx(from.c_str(), to.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  void Delete(const Text& path) const { calls.deleteFile(path.c_str()); }
};
struct WidePathCalls {
  using Text = std::wstring;
  HANDLE CreateNew(const Text& path) const {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }
  bool Replace(const Text& from, const Text& to) const {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  void Delete(const Text& path) const { DeleteFileW(path.c_str()); }
};

// How many names a save tries when each one is taken already: only someone who can read
// this program's random numbers could take them all.
constexpr int kTemporaryNameTries = 100;

template <typename PathCalls>
SaveOutcome SaveBeside(const PathCalls& paths, const typename PathCalls::Text& path,
                       std::string_view bytes) {
  const FileCalls& calls = fileCalls;
  // Always a new file under a fresh name: a leftover of an interrupted save (even one the user
  // may not replace: hidden, system or read-only) is never opened, so a refusal is the
  // folder's own. A name that is taken (by a file or a folder) is given up for another.
  typename PathCalls::Text temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int tries = 0; file == INVALID_HANDLE_VALUE; ++tries) {
    if (tries == kTemporaryNameTries) return SaveOutcome::CannotCreate;
    temporary = TemporaryNameBeside(path);
    file = paths.CreateNew(temporary);
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) {
      // A folder under Program Files refuses a standard user for good.
      return error == ERROR_ACCESS_DENIED ? SaveOutcome::Refused : SaveOutcome::CannotCreate;
    }
  }
  DWORD put = 0;
  const bool written =
      bytes.empty() ||
      (calls.writeFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
       put == bytes.size());
  const bool flushed = written && calls.flushFileBuffers(file);
  const bool closed = calls.closeHandle(file);
  // Removing the temporary file after a failure tidies up: the file at `path` is untouched
  // either way, and no later save opens a leftover.
  if (!flushed || !closed) {
    paths.Delete(temporary);
    return SaveOutcome::ShortWrite;
  }
  if (!paths.Replace(temporary, path)) {
    paths.Delete(temporary);
    return SaveOutcome::CannotCreate;
  }
  return SaveOutcome::Saved;
}

}  // namespace

SaveOutcome ReplaceWholeFile(const std::string& named, std::string_view bytes) {
  if (const auto wide = WideOnlyPath(named)) return SaveBeside(WidePathCalls{}, *wide, bytes);
  return SaveBeside(AnsiPathCalls{fileCalls}, ReachablePath(named), bytes);
}

namespace {

// This user's local application data folder ("C:\Users\<name>\AppData\Local"), through the
// wide call: a user name the code page cannot write stays whole. shell32 is loaded for this
// one call and let go again: linked in, it (and what it loads) would be mapped into the
// scheduler at every log-on for the rest of the day.
std::optional<std::wstring> AskForLocalAppDataFolder() {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  const HMODULE shell32 = LoadLibraryW((std::wstring(system, length) + L"\\shell32.dll").c_str());
  if (!shell32) return std::nullopt;
  using FolderPathCall = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
  // Through void(*)(), the type that stands for any function: FARPROC's own type is another.
  const auto folderPath = reinterpret_cast<FolderPathCall>(
      reinterpret_cast<void (*)()>(GetProcAddress(shell32, "SHGetFolderPathW")));
  wchar_t folder[MAX_PATH];
  const bool found = folderPath && SUCCEEDED(folderPath(nullptr, CSIDL_LOCAL_APPDATA, nullptr,
                                                        SHGFP_TYPE_CURRENT, folder));
  FreeLibrary(shell32);
  if (!found) return std::nullopt;
  return std::wstring(folder);
}

// Asked once: the folder stays where it is while the program runs, and the companion's
// window and --watch name the copy again on every look.
const std::optional<std::wstring>& LocalAppDataFolder() {
  static const std::optional<std::wstring> folder = AskForLocalAppDataFolder();
  return folder;
}

// `path` (a full path on a drive) with each folder or file name that the code page cannot
// write replaced by its short name, where it has one; the other names stay as they are.
std::wstring WithShortNamesWhereNeeded(const std::wstring& path) {
  std::wstring reachable = path.substr(0, 3);  // "C:\"
  for (std::size_t start = 3; start < path.size();) {
    const std::size_t end = std::min(path.find(L'\\', start), path.size());
    std::wstring name = path.substr(start, end - start);
    if (!InAnsiCodePage(name).exact) {
      // The call shortens every name on the way: only the last one is taken.
      if (const auto shortPath = PathAnswer(ShortNameCall(), path.substr(0, end)))
        name = shortPath->substr(shortPath->find_last_of(L'\\') + 1);
    }
    reachable += name;
    if (end < path.size()) reachable += L'\\';
    start = end + 1;
  }
  return reachable;
}

// The copies given out with a '?' for a folder not made yet: that name, and the copy's
// path in UTF-16.
std::vector<std::pair<std::string, std::wstring>> copiesNotMadeYet;

// The copy of copiesNotMadeYet that `path` lies in; nothing when it lies in none.
const std::pair<std::string, std::wstring>* CopyNotMadeYetHolding(const std::string& path) {
  for (const auto& copy : copiesNotMadeYet)
    if (path.starts_with(copy.first)) return &copy;
  return nullptr;
}

}  // namespace

std::string ReachablePath(const std::string& path) {
  const auto* copy = CopyNotMadeYetHolding(path);
  if (!copy) return path;
  const AnsiText now = InAnsiCodePage(WithShortNamesWhereNeeded(copy->second));
  return now.exact ? now.text + path.substr(copy->first.size()) : path;
}

std::optional<std::wstring> WideOnlyPath(const std::string& path) {
  const auto* copy = CopyNotMadeYetHolding(path);
  if (!copy || InAnsiCodePage(WithShortNamesWhereNeeded(copy->second)).exact) return std::nullopt;
  return copy->second + FromAnsiCodePage(path.substr(copy->first.size()));
}

std::string UserCopyOfFolder(const std::string& folder) {
  // Only a folder on a drive has a place in the virtual store: "C:\Program Files\Harbovale\"
  // has "<local application data>\VirtualStore\Program Files\Harbovale\", named after the
  // folder's long path, as the system names it: reached through a short name
  // ("C:\PROGRA~1\HARBOV~1\"), the folder has the same copy.
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (folder.size() < 3 || folder[1] != ':' || !separator(folder[2])) return {};
  const std::optional<std::wstring>& localAppData = LocalAppDataFolder();
  if (!localAppData) return {};
  std::wstring longFolder = FromAnsiCodePage(folder);
  std::replace(longFolder.begin(), longFolder.end(), L'/', L'\\');
  longFolder = WithExistingPartAs(longFolder, GetLongPathNameW);
  std::wstring copy = *localAppData + L"\\VirtualStore" + longFolder.substr(2);
  if (copy.back() != L'\\') copy += L'\\';
  // The ANSI calls reach the copy by its name, or, where the code page cannot write it (a
  // user name or a folder name in another script), by the short name of the part that
  // exists, as the program's own folder is reached. A part that is not made yet and that
  // the code page cannot write keeps a '?' in its name (no file's name holds one), and is
  // reached through ReachablePath once MakeFolders has made it.
  const AnsiText reachable = InAnsiCodePage(WithShortNamesWhereNeeded(copy));
  if (!reachable.exact && !CopyNotMadeYetHolding(reachable.text))
    copiesNotMadeYet.emplace_back(reachable.text, copy);
  return reachable.text;
}

bool MakeFolders(const std::string& named) {
  // A copy's folders that the code page cannot name are made by their UTF-16 names first;
  // all of them where the ANSI calls cannot reach the copy even then (no short names).
  const std::optional<std::wstring> wideOnly = WideOnlyPath(named);
  if (const auto* copy = CopyNotMadeYetHolding(named)) {
    const std::wstring& wide = wideOnly ? *wideOnly : copy->second;
    for (std::size_t end = wide.find(L'\\', 3);; end = wide.find(L'\\', end + 1)) {
      const std::wstring part = wide.substr(0, end);
      const DWORD attributes = GetFileAttributesW(part.c_str());
      const bool exists =
          attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
      if (!exists && !CreateDirectoryW(part.c_str(), nullptr) &&
          GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
      if (end == std::wstring::npos || end + 1 == wide.size()) break;
    }
  }
  if (wideOnly) return FolderExists(named);
  const std::string folder = ReachablePath(named);
  // From the top down, after the drive: each folder on the way that is missing is made.
  for (std::size_t end = folder.find_first_of("\\/", 3);;
       end = folder.find_first_of("\\/", end + 1)) {
    const std::string part = folder.substr(0, end);
    if (!FolderExists(part) && !CreateDirectoryA(part.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
    if (end == std::string::npos || end + 1 == folder.size()) break;
  }
  return FolderExists(folder);
}

std::string FileNameKey(const std::string& name) { return CaseFoldKey(name); }

}  // namespace platform

namespace platform {

// The virtual store's folders take the rights of the per-user folder they are made in.
void RefuseAnUnsafeCopy(const std::string&) {}

SaveOutcome ReplaceWholeFileInCopy(const std::string& folder, const std::string& name,
                                   std::string_view bytes) {
  return MakeFolders(folder) ? ReplaceWholeFile(folder + name, bytes) : SaveOutcome::CannotCreate;
}

}  // namespace platform
