// The person's own session on Windows: its top-level windows, the log-off messages, and the
// session's shell as the parent of a program started for the person.

#include "platform/SessionPrograms.h"

// tlhelp32.h and userenv.h need windows.h before them.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
#include <userenv.h>
#include <sddl.h>
// clang-format on

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/win32/RegistryValues.h"

namespace platform {

namespace {

// A handle closed when it goes out of scope.
struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

std::string LongPath(const std::string& path) {
  char buffer[MAX_PATH * 4];
  const DWORD length = GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return path;
  return std::string(buffer, length);
}

std::string ImagePath(HANDLE process) {
  char buffer[MAX_PATH * 4];
  DWORD length = sizeof buffer;
  if (!QueryFullProcessImageNameA(process, 0, buffer, &length)) return {};
  return LongPath(std::string(buffer, length));
}

// The top-level windows of this desktop of one class, hidden ones included, with their
// processes.
struct ClassWindow {
  HWND window;
  DWORD processId;
};
std::vector<ClassWindow> WindowsOfClass(const std::string& windowClass) {
  struct Search {
    const std::string* windowClass;
    std::vector<ClassWindow> found;
  } search{&windowClass, {}};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(context);
        char name[256];
        const int length = GetClassNameA(window, name, sizeof name);
        if (length > 0 && *search.windowClass == std::string(name, length)) {
          DWORD processId = 0;
          GetWindowThreadProcessId(window, &processId);
          search.found.push_back({window, processId});
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The user of a token as a SID text ("S-1-5-21-..."); empty when it cannot be read.
std::string UserOf(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  char* text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, &text))
    return {};
  std::string user(text);
  LocalFree(text);
  return user;
}

// The user of another process's token; empty when it cannot be opened (the system's
// processes, for one, refuse a person who is not an administrator).
std::string UserOfProcess(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  OwnedHandle token(raw);
  return UserOf(token.get());
}

// The session's shell: the owner of the shell window, or, where the system names none (Wine
// does not), the session's explorer.exe.
DWORD ShellProcessId() {
  if (HWND shell = GetShellWindow()) {
    DWORD processId = 0;
    GetWindowThreadProcessId(shell, &processId);
    if (processId != 0) return processId;
  }
  DWORD ownSession = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &ownSession)) return 0;
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.get() == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
    DWORD session = 0;
    if (lstrcmpiA(entry.szExeFile, "explorer.exe") == 0 &&
        ProcessIdToSessionId(entry.th32ProcessID, &session) && session == ownSession)
      return entry.th32ProcessID;
  }
  return 0;
}

class Win32SessionPrograms final : public SessionPrograms {
 public:
  std::vector<RunningProgram> WithWindowOfClass(const std::string& windowClass) override {
    std::vector<RunningProgram> programs;
    std::set<DWORD> seen;
    for (const auto& found : WindowsOfClass(windowClass)) {
      if (!seen.insert(found.processId).second) continue;
      OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, found.processId));
      if (!process) {
        programs.push_back({found.processId, {}, {}});
        continue;
      }
      programs.push_back({found.processId, ImagePath(process.get()), UserOfProcess(process.get())});
    }
    return programs;
  }

  bool EndAsAtLogOff(const RunningProgram& program, const std::string& windowClass,
                     std::chrono::milliseconds deadline) override {
    // Held before the messages, so that its end is seen however soon it comes.
    OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, program.processId));
    if (!process) return false;
    const auto end = std::chrono::steady_clock::now() + deadline;
    const UINT timeoutMs = static_cast<UINT>(deadline.count());
    for (const auto& found : WindowsOfClass(windowClass)) {
      if (found.processId != program.processId) continue;
      DWORD_PTR answer = 0;
      // A program that says no to the end of the session is not made to end.
      if (SendMessageTimeoutA(found.window, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP,
                              SMTO_ABORTIFHUNG, timeoutMs, &answer) &&
          answer == FALSE)
        return false;
      SendMessageTimeoutA(found.window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG,
                          timeoutMs, &answer);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    return WaitForSingleObject(process.get(), static_cast<DWORD>(std::max<long long>(
                                                  left.count(), 0))) == WAIT_OBJECT_0;
  }

  bool StartAsDesktopUser(const std::string& path, const std::string& folder) override {
    const DWORD shellId = ShellProcessId();
    if (shellId == 0) return false;
    OwnedHandle shell(
        OpenProcess(PROCESS_CREATE_PROCESS | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shellId));
    if (!shell) return false;
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(shell.get(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE,
                          &rawToken))
      return false;
    OwnedHandle shellToken(rawToken);
    // Only for the person who installs: never another person's shell.
    const std::string shellUser = UserOf(shellToken.get());
    if (shellUser.empty() || shellUser != OwnUser()) return false;

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<BYTE> listBuffer(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBuffer.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return false;
    HANDLE parent = shell.get();
    // A child of the shell gets the shell's token, as the programs started at log-on do.
    const bool ready = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS,
                                                 &parent, sizeof parent, nullptr, nullptr);
    void* environment = nullptr;
    if (!CreateEnvironmentBlock(&environment, shellToken.get(), FALSE)) environment = nullptr;
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = list;
    std::string commandLine = '"' + path + '"';
    PROCESS_INFORMATION started{};
    const bool ok =
        ready && CreateProcessA(
                     path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                     EXTENDED_STARTUPINFO_PRESENT | (environment ? CREATE_UNICODE_ENVIRONMENT : 0),
                     environment, folder.c_str(), &startup.StartupInfo, &started);
    if (environment) DestroyEnvironmentBlock(environment);
    DeleteProcThreadAttributeList(list);
    if (!ok) return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
  }

  std::string OwnUser() override {
    HANDLE raw = nullptr;
    // An installer's action may run on a thread that impersonates the person who installs.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &raw) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
      return {};
    OwnedHandle token(raw);
    return UserOf(token.get());
  }

  bool KeepRunKey() override {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    return true;
  }
};

}  // namespace

SessionPrograms& ThisSession() {
  static Win32SessionPrograms session;
  return session;
}

}  // namespace platform
