// The temporary file of a Win32 save: a name that takes no more of the ANSI calls' path limit
// than the file's own name with ".tmp", and another name when one is taken.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fakes/TempFolder.h"
#include "platform/Files.h"
#include "platform/win32/FileCalls.h"

namespace {

using platform::SaveOutcome;

std::vector<std::string> EntryNamesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names the backend asked to create, and how many of them are found taken: a file, or
// a folder, is put there just before the call, as another program could have done.
enum class Taker { File, Folder };
struct Creates {
  std::vector<std::string> names;
  int taken = 0;
  Taker taker = Taker::File;
};
Creates* creates = nullptr;

HANDLE WINAPI TakenThenReal(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                            DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (disposition != OPEN_EXISTING) {
    creates->names.push_back(path);
    if (static_cast<int>(creates->names.size()) <= creates->taken) {
      if (creates->taker == Taker::Folder) {
        CreateDirectoryA(path, nullptr);
      } else {
        const HANDLE taker = platform::RealFileCalls().createFile(
            path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        platform::RealFileCalls().closeHandle(taker);
      }
    }
  }
  return platform::RealFileCalls().createFile(path, access, share, security, disposition, flags,
                                              templateFile);
}

// "<folder>\<as many of [0-9a-z] as the name has characters>.tmp"
bool IsTemporaryNameOf(const std::string& temporary, const std::string& path) {
  const std::size_t nameStart = path.find_last_of('\\') + 1;
  const std::size_t nameLength = path.size() - nameStart;
  if (temporary.size() != path.size() + 4 || !temporary.starts_with(path.substr(0, nameStart)) ||
      !temporary.ends_with(".tmp"))
    return false;
  const std::string random = temporary.substr(nameStart, nameLength);
  return std::all_of(random.begin(), random.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// A taken name, by a file or a folder, is given up for another, up to a hundred of them; the
// store is untouched when every one is taken, and what took the names is left alone.
TEST(SaveNameWin32, ATakenNameIsTriedAgainWithAnother) {
  struct Case {
    const char* label;
    int taken;
    Taker taker;
    SaveOutcome expected;
    std::size_t tries;
  };
  const Case cases[] = {
      {"none taken", 0, Taker::File, SaveOutcome::Saved, 1},
      {"three taken by files", 3, Taker::File, SaveOutcome::Saved, 4},
      {"two taken by folders", 2, Taker::Folder, SaveOutcome::Saved, 3},
      {"every one taken", 1000, Taker::File, SaveOutcome::CannotCreate, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::string path = folder.Write("store.dat", "previous\r\n");
    Creates asked;
    asked.taken = c.taken;
    asked.taker = c.taker;
    creates = &asked;
    platform::SystemFileCalls().createFile = TakenThenReal;
    const SaveOutcome outcome = platform::ReplaceWholeFile(path, "new\r\n");
    platform::SystemFileCalls() = platform::RealFileCalls();
    EXPECT_EQ(outcome, c.expected);
    ASSERT_EQ(asked.names.size(), c.tries);
    for (const std::string& name : asked.names) EXPECT_TRUE(IsTemporaryNameOf(name, path)) << name;
    EXPECT_EQ(std::set<std::string>(asked.names.begin(), asked.names.end()).size(),
              asked.names.size());
    EXPECT_EQ(folder.Read("store.dat"),
              c.expected == SaveOutcome::Saved ? "new\r\n" : "previous\r\n");
    // The store, and what took the names: nothing of the save's own is left.
    EXPECT_EQ(EntryNamesOf(folder.Root()).size(),
              1 + std::min<std::size_t>(static_cast<std::size_t>(c.taken), c.tries));
    for (const std::string& name : asked.names) {
      std::error_code ignored;
      std::filesystem::remove(name, ignored);
    }
  }
}

// The ANSI calls take a path of at most MAX_PATH - 1 characters: a store whose path they take
// with ".tmp" after it (up to 255 characters) is saved, and read back.
TEST(SaveNameWin32, AStorePathOf255CharactersSaves) {
  TempFolder folder;
  const std::string name = "qelvarn.dat";
  const std::size_t padding = 255 - folder.Path().size() - 1 - name.size();
  ASSERT_LT(folder.Path().size() + 2, 255u - name.size()) << folder.Path();
  const std::string deep = folder.Path() + std::string(padding, 'd') + "\\";
  ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
  const std::string path = deep + name;
  ASSERT_EQ(path.size(), 255u);
  EXPECT_EQ(platform::ReplaceWholeFile(path, "one\r\n"), SaveOutcome::Saved);
  EXPECT_EQ(platform::ReplaceWholeFile(path, "two\r\n"), SaveOutcome::Saved);
  EXPECT_EQ(platform::ReadWholeFile(path).bytes, "two\r\n");
  EXPECT_EQ(EntryNamesOf(std::filesystem::path(deep)), std::vector<std::string>{name});
}

}  // namespace

#endif
