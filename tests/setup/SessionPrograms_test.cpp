// The Windows session as the installer's custom action meets it, for real under Wine: a
// program with a hidden top-level window of a class, found from outside and ended as at
// log-off. The program is this test executable again, started with a filter that runs only
// WindowOwner.* and told by the environment which window to make and how to answer.
#include "platform/SessionPrograms.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/TestSupport.h"

namespace {

constexpr const char* kClassVariable = "HV_TEST_WINDOW_CLASS";
constexpr const char* kRefuseVariable = "HV_TEST_REFUSE_END";

std::string OwnPath() {
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, length);
}

bool RefusesTheEnd() { return std::getenv(kRefuseVariable) != nullptr; }

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) return RefusesTheEnd() ? FALSE : TRUE;
  if (message == WM_ENDSESSION) {
    if (wParam) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The program the other tests look for: does nothing unless started by them.
TEST(WindowOwner, HoldsAHiddenWindowUntilTheSessionEnds) {
  const char* windowClass = std::getenv(kClassVariable);
  if (windowClass == nullptr) GTEST_SKIP() << "started by the SessionPrograms tests only";
  WNDCLASSA definition{};
  definition.lpfnWndProc = OwnerProc;
  definition.hInstance = GetModuleHandleA(nullptr);
  definition.lpszClassName = windowClass;
  ASSERT_NE(RegisterClassA(&definition), 0);
  ASSERT_NE(CreateWindowExA(WS_EX_TOOLWINDOW, windowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, definition.hInstance, nullptr),
            nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
}

// Starts this executable as the window's owner; its process handle, or nothing.
HANDLE StartOwner(const std::string& windowClass, bool refuse) {
  SetEnvironmentVariableA(kClassVariable, windowClass.c_str());
  SetEnvironmentVariableA(kRefuseVariable, refuse ? "1" : nullptr);
  std::string commandLine = '"' + OwnPath() + "\" --gtest_filter=WindowOwner.*";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &started);
  SetEnvironmentVariableA(kClassVariable, nullptr);
  SetEnvironmentVariableA(kRefuseVariable, nullptr);
  if (!ok) return nullptr;
  CloseHandle(started.hThread);
  return started.hProcess;
}

// The one program with a window of that class, once it has made it.
bool FoundOne(const std::string& windowClass, platform::RunningProgram& found) {
  const auto programs = platform::ThisSession().WithWindowOfClass(windowClass);
  if (programs.size() != 1) return false;
  found = programs[0];
  return true;
}

TEST(SessionPrograms, EndsAProgramAsAtLogOffAndSeesItsExitCode) {
  const std::string windowClass = testsupport::UniqueName("HvEnds");
  const HANDLE owner = StartOwner(windowClass, false);
  ASSERT_NE(owner, nullptr);
  platform::RunningProgram found;
  ASSERT_TRUE(testsupport::WaitFor([&] { return FoundOne(windowClass, found); }));
  EXPECT_EQ(found.processId, GetProcessId(owner));
  EXPECT_EQ(found.path, OwnPath()) << "the owner's executable, read from outside";
  // Its token's user, read from outside, is the one this process runs as (Wine has one user).
  const std::string me = platform::ThisSession().OwnUser();
  EXPECT_EQ(me.rfind("S-1-5-", 0), 0u) << me;
  EXPECT_EQ(found.user, me);
  EXPECT_TRUE(platform::ThisSession().WithWindowOfClass(windowClass + "x").empty());

  EXPECT_TRUE(platform::ThisSession().EndAsAtLogOff(found, windowClass, std::chrono::seconds(30)));
  EXPECT_EQ(WaitForSingleObject(owner, 0), WAIT_OBJECT_0) << "ended when it says so";
  DWORD code = 1;
  GetExitCodeProcess(owner, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(owner);
}

TEST(SessionPrograms, AProgramThatRefusesTheEndIsLeftRunning) {
  const std::string windowClass = testsupport::UniqueName("HvRefuses");
  const HANDLE owner = StartOwner(windowClass, true);
  ASSERT_NE(owner, nullptr);
  platform::RunningProgram found;
  ASSERT_TRUE(testsupport::WaitFor([&] { return FoundOne(windowClass, found); }));
  EXPECT_FALSE(platform::ThisSession().EndAsAtLogOff(found, windowClass, std::chrono::seconds(30)));
  EXPECT_EQ(WaitForSingleObject(owner, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateProcess(owner, 0);
  WaitForSingleObject(owner, 10000);
  CloseHandle(owner);
}

}  // namespace
