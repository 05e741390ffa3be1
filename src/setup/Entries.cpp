// HarbovaleSetupAction.dll: the entry points that the package's CustomAction rows name (see
// setup/SetupAction.h). The installer calls each with its session's handle; the package
// marks every action to go on whatever it returns.

#include "platform/InstallerSession.h"
#include "platform/SessionPrograms.h"
#include "setup/SetupAction.h"

namespace {

constexpr unsigned kSuccess = 0;            // ERROR_SUCCESS
constexpr unsigned kInstallFailure = 1603;  // ERROR_INSTALL_FAILURE

template <typename Action>
unsigned Run(unsigned long handle, Action action) {
  const auto installer = platform::InstallerSessionOf(handle);
  return action(*installer, platform::ThisSession()) ? kSuccess : kInstallFailure;
}

}  // namespace

extern "C" {

__declspec(dllexport) unsigned CloseScheduler(unsigned long handle) {
  return Run(handle, setup::CloseScheduler);
}
__declspec(dllexport) unsigned StartSchedulerAgain(unsigned long handle) {
  return Run(handle, setup::StartSchedulerAgain);
}
__declspec(dllexport) unsigned StartSchedulerOnRollback(unsigned long handle) {
  return Run(handle, setup::StartSchedulerOnRollback);
}
__declspec(dllexport) unsigned KeepRunKey(unsigned long handle) {
  return Run(handle, setup::KeepRunKey);
}

}  // extern "C"
