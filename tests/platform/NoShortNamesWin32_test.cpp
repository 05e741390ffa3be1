// A user's copy of a folder whose name the system's code page cannot write, on a volume that
// keeps no short names (the default on every volume but the system's since Windows 8, and
// where an administrator turned them off): the ANSI calls cannot reach it by any name, so the
// backend reaches it by its wide one.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/TempFolder.h"
#include "platform/Files.h"
#include "platform/FolderSearch.h"
#include "platform/win32/ShortPathCall.h"

namespace {

using platform::SaveOutcome;

// GetShortPathNameW on such a volume: the long path back.
DWORD WINAPI LongPathBack(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
  const DWORD length = static_cast<DWORD>(std::wcslen(longPath));
  if (length >= size) return length + 1;
  std::wmemcpy(shortPath, longPath, length + 1);
  return length;
}

std::wstring WideOfAnsi(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                  wide.data(), static_cast<int>(wide.size())));
  return wide;
}

std::vector<std::string> NamesFound(const std::string& folder) {
  std::vector<std::string> names;
  platform::FolderSearch search(folder + "*");
  platform::FolderEntry entry;
  while (search.Next(entry))
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(NoShortNamesWin32, ACopyTheCodePageCannotNameIsReachedByItsWideName) {
  // Georgian: no ANSI code page but UTF-8 writes it.
  const std::wstring name = L"\u10d0\u10d1 Backup";
  BOOL lossy = FALSE;
  char ignored[64];
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, ignored, sizeof ignored,
                      nullptr, &lossy);
  if (!lossy) GTEST_SKIP() << "the code page " << GetACP() << " writes the name";

  // The program's folder is reached by its short name (it is on a volume that keeps them);
  // its copy, in the profile, is on one that keeps none.
  TempFolder folder;
  const std::wstring wideFolder = WideOfAnsi(folder.Path()) + name + L"\\";
  ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
  wchar_t buffer[MAX_PATH];
  ASSERT_GT(GetShortPathNameW(wideFolder.c_str(), buffer, MAX_PATH), 0u);
  char programFolder[MAX_PATH];
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, buffer, -1, programFolder, MAX_PATH, nullptr, nullptr),
            0);
  wchar_t localAppData[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, MAX_PATH), 0u);
  const std::filesystem::path wideCopy =
      std::wstring(localAppData) + L"\\VirtualStore" + wideFolder.substr(2);
  struct NoShortNames {
    std::filesystem::path copy;
    NoShortNames(std::filesystem::path made) : copy(std::move(made)) {
      platform::SystemShortPathCall() = LongPathBack;
    }
    ~NoShortNames() {
      platform::SystemShortPathCall() = nullptr;
      std::error_code ignored;
      std::filesystem::remove_all(copy, ignored);
    }
  } noShortNames{wideCopy.parent_path().parent_path()};

  const std::string copy = platform::UserCopyOfFolder(programFolder);
  EXPECT_TRUE(copy.ends_with("\\?? Backup\\")) << copy;
  EXPECT_FALSE(platform::FolderExists(copy));

  // Made, saved, found, read and listed, all by the copy's true name.
  ASSERT_TRUE(platform::MakeFolders(copy + "Backup Jobs\\"));
  EXPECT_TRUE(std::filesystem::is_directory(wideCopy / "Backup Jobs"));
  EXPECT_TRUE(platform::FolderExists(copy + "Backup Jobs\\"));
  EXPECT_EQ(platform::ReplaceWholeFile(copy + "store.dat", "x\r\n"), SaveOutcome::Saved);
  EXPECT_EQ(platform::ReplaceWholeFile(copy + "store.dat", "xy\r\n"), SaveOutcome::Saved);
  EXPECT_EQ(std::filesystem::file_size(wideCopy / "store.dat"), 4u);
  EXPECT_TRUE(platform::FileExists(copy + "store.dat"));
  EXPECT_EQ(platform::ReadWholeFile(copy + "store.dat").bytes, "xy\r\n");
  platform::InputFile input(copy + "store.dat", platform::ReadSharing::Everyone);
  EXPECT_TRUE(input.IsOpen());
  EXPECT_EQ(NamesFound(copy), (std::vector<std::string>{"Backup Jobs", "store.dat"}));
  // Asked again, the copy keeps its name and its way.
  const std::string again = platform::UserCopyOfFolder(programFolder);
  EXPECT_EQ(platform::ReadWholeFile(again + "store.dat").bytes, "xy\r\n");
}

}  // namespace

#endif
