// The Win32 file backend where Windows differs: leftovers that the user may not replace, short
// names, and names the system's code page cannot write.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "fakes/FileFaults.h"
#include "fakes/TempFolder.h"
#include "platform/Files.h"
#include "platform/win32/FileCalls.h"

namespace {

using platform::SaveOutcome;

std::vector<std::string> EntryNamesOf(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Root()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file the backend creates, with how it asked for it.
struct CreatedFile {
  std::string path;
  DWORD disposition;
};
std::vector<CreatedFile>* createdFiles = nullptr;
HANDLE WINAPI RecordingCreateFile(LPCSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE templateFile) {
  if (disposition != OPEN_EXISTING) createdFiles->push_back({path, disposition});
  return platform::RealFileCalls().createFile(path, access, share, security, disposition, flags,
                                              templateFile);
}

// Each save writes a file of its own, made new under a name nobody could have guessed, beside
// the store; nothing of it is left afterwards.
TEST(ReplaceWholeFileWin32, EachSaveMakesANewTemporaryFileOfItsOwn) {
  TempFolder folder;
  const std::string path = folder.PathOf("store.dat");
  std::vector<CreatedFile> calls;
  createdFiles = &calls;
  platform::SystemFileCalls().createFile = RecordingCreateFile;
  const SaveOutcome first = platform::ReplaceWholeFile(path, "one\r\n");
  const SaveOutcome second = platform::ReplaceWholeFile(path, "two\r\n");
  platform::SystemFileCalls() = platform::RealFileCalls();
  EXPECT_EQ(first, SaveOutcome::Saved);
  EXPECT_EQ(second, SaveOutcome::Saved);
  ASSERT_EQ(calls.size(), 2u);
  const std::regex fresh(std::regex_replace(folder.Path(), std::regex(R"([\\.])"), R"(\$&)") +
                         R"([0-9a-z]{9}\.tmp)");  // as long as "store.dat", and ".tmp"
  for (const CreatedFile& call : calls) {
    EXPECT_TRUE(std::regex_match(call.path, fresh)) << call.path;
    EXPECT_EQ(call.disposition, static_cast<DWORD>(CREATE_NEW)) << call.path;
  }
  EXPECT_NE(calls[0].path, calls[1].path);
  EXPECT_EQ(folder.Read("store.dat"), "two\r\n");
  EXPECT_EQ(EntryNamesOf(folder), std::vector<std::string>{"store.dat"});
}

// What an interrupted save (or a run as another user) may leave under the old fixed name, in
// any form the user cannot replace, never stands in the way of a save, and is left alone.
TEST(ReplaceWholeFileWin32, ALeftoverTheUserCannotReplaceDoesNotMatter) {
  struct Case {
    const char* label;
    DWORD attributes;  // 0: a folder of that name
  };
  const Case cases[] = {
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},
      {"read-only", FILE_ATTRIBUTE_READONLY},
      {"hidden, system and read-only",
       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY},
      {"a folder", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::string path = folder.Write("store.dat", "previous\r\n");
    const std::string leftover = c.attributes ? folder.Write("store.dat.tmp", "half")
                                              : folder.Write("store.dat.tmp/inside", "");
    if (c.attributes) {
      ASSERT_TRUE(SetFileAttributesA(leftover.c_str(), c.attributes));
    }
    EXPECT_EQ(platform::ReplaceWholeFile(path, "new\r\n"), SaveOutcome::Saved);
    EXPECT_EQ(folder.Read("store.dat"), "new\r\n");
    EXPECT_EQ(EntryNamesOf(folder), (std::vector<std::string>{"store.dat", "store.dat.tmp"}));
    if (c.attributes) {
      EXPECT_EQ(folder.Read("store.dat.tmp"), "half");
      SetFileAttributesA(leftover.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that it can be removed
    }
  }
}

// What someone put at the very name a save picks for its temporary file, just before the save
// creates it, is never opened nor replaced (the file is created new, CREATE_NEW), and is no
// refusal of the folder: the store is not sent to the user's copy for it.
std::string plantAt;
DWORD plantAttributes = 0;
HANDLE WINAPI PlantingCreateFile(LPCSTR path, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                 HANDLE templateFile) {
  if (disposition != OPEN_EXISTING && plantAt.empty()) {
    plantAt = path;
    const HANDLE planted = platform::RealFileCalls().createFile(
        path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    WriteFile(planted, "half", 4, &put, nullptr);
    CloseHandle(planted);
    SetFileAttributesA(path, plantAttributes);
  }
  return platform::RealFileCalls().createFile(path, access, share, security, disposition, flags,
                                              templateFile);
}

TEST(ReplaceWholeFileWin32, WhatLiesAtTheTemporaryNameIsLeftAlone) {
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_HIDDEN},
                                 DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(attributes);
    TempFolder folder;
    const std::string path = folder.Write("store.dat", "previous\r\n");
    plantAt.clear();
    plantAttributes = attributes;
    platform::SystemFileCalls().createFile = PlantingCreateFile;
    const SaveOutcome outcome = platform::ReplaceWholeFile(path, "new\r\n");
    platform::SystemFileCalls() = platform::RealFileCalls();
    ASSERT_FALSE(plantAt.empty());
    EXPECT_NE(outcome, SaveOutcome::Refused);
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
    const DWORD found = GetFileAttributesA(plantAt.c_str());
    ASSERT_NE(found, INVALID_FILE_ATTRIBUTES) << "the planted file is gone";
    EXPECT_EQ(found & kept, attributes & kept);
    SetFileAttributesA(plantAt.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(testsupport::ReadFile(plantAt), "half");
    EXPECT_EQ(folder.Read("store.dat"), outcome == SaveOutcome::Saved ? "new\r\n" : "previous\r\n");
  }
}

// A folder that denies the new file is the folder's refusal, whatever lies in it.
TEST(ReplaceWholeFileWin32, AFolderThatDeniesTheNewFileRefusesTheSave) {
  TempFolder folder;
  const std::string path = folder.Write("store.dat", "previous\r\n");
  folder.Write("store.dat.tmp/inside", "");
  const RefusedFolder refusal(folder.Path());
  EXPECT_EQ(platform::ReplaceWholeFile(path, "new\r\n"), SaveOutcome::Refused);
  EXPECT_EQ(folder.Read("store.dat"), "previous\r\n");
}

std::wstring WideOfAnsi(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                  wide.data(), static_cast<int>(wide.size())));
  return wide;
}

std::string ShortPathOf(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

// The system keeps one copy of a folder, named after its long path, however the program
// reached the folder: by its short name or by a path whose end is not made yet.
TEST(UserCopyOfFolderWin32, IsNamedAfterTheFoldersLongPath) {
  TempFolder folder;
  const std::string longFolder = folder.Path() + "Harbovale Scheduler Folder\\";
  ASSERT_TRUE(CreateDirectoryA(longFolder.c_str(), nullptr));
  const std::string shortFolder = ShortPathOf(longFolder);
  ASSERT_NE(shortFolder, "");
  ASSERT_EQ(shortFolder.find("Harbovale Scheduler Folder"), std::string::npos) << shortFolder;

  const std::string copy = platform::UserCopyOfFolder(longFolder);
  EXPECT_TRUE(copy.ends_with("\\VirtualStore" + longFolder.substr(2))) << copy;
  EXPECT_EQ(platform::UserCopyOfFolder(shortFolder), copy);
  EXPECT_EQ(platform::UserCopyOfFolder(shortFolder + "Not Made Yet\\"), copy + "Not Made Yet\\");
}

// A name that the system's code page cannot write, in the profile's path or the folder's own:
// the copy is reached by the short name of its part that exists, as the program's own folder
// is; a folder of it that is not made yet is named with '?' until MakeFolders makes it, and
// reached from then on.
TEST(UserCopyOfFolderWin32, ANameTheCodePageCannotWriteIsReachedByItsShortName) {
  // Georgian: no ANSI code page but UTF-8 writes it.
  const std::wstring name = L"\u10d0\u10d1 Backup";
  BOOL lossy = FALSE;
  char ignored[64];
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, ignored, sizeof ignored,
                      nullptr, &lossy);
  if (!lossy) GTEST_SKIP() << "the code page " << GetACP() << " writes the name";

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
  struct RemoveCopy {
    std::filesystem::path path;
    ~RemoveCopy() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeCopy{wideCopy.parent_path().parent_path()};

  // Not made yet: named with a '?', where nothing is found.
  const std::string copy = platform::UserCopyOfFolder(programFolder);
  EXPECT_NE(copy.find("\\VirtualStore\\"), std::string::npos) << copy;
  EXPECT_TRUE(copy.ends_with("\\?? Backup\\")) << copy;
  EXPECT_FALSE(platform::FolderExists(copy));
  EXPECT_FALSE(platform::FileExists(copy + "store.dat"));

  // Made: the store goes to the folder of the copy's true name, and is found and read there,
  // by the copy's name given before and by the one given now.
  ASSERT_TRUE(platform::MakeFolders(copy + "Backup Jobs\\"));
  EXPECT_TRUE(std::filesystem::is_directory(wideCopy / "Backup Jobs"));
  EXPECT_EQ(platform::ReplaceWholeFile(copy + "store.dat", "x\r\n"), SaveOutcome::Saved);
  EXPECT_EQ(std::filesystem::file_size(wideCopy / "store.dat"), 3u);
  EXPECT_TRUE(platform::FileExists(copy + "store.dat"));
  EXPECT_EQ(platform::ReadWholeFile(copy + "store.dat").bytes, "x\r\n");
  const std::string madeCopy = platform::UserCopyOfFolder(programFolder);
  EXPECT_EQ(madeCopy.find('?'), std::string::npos) << madeCopy;
  EXPECT_EQ(platform::ReadWholeFile(madeCopy + "store.dat").bytes, "x\r\n");
}

}  // namespace

#endif
