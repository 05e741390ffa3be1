#pragma once
// What the installer's custom actions do (HarbovaleSetupAction.dll, run by the package from
// its Binary table; scripts/package-msi.sh places them in the sequence):
//
//   CloseScheduler (immediate, before the installer looks for files in use)
//       ends the scheduler of [INSTALLFOLDER] that runs on this desktop as the person who
//       installs, as the system ends programs at log-off, and waits for it. A scheduler of
//       another folder, or one that runs as another user, is left alone. What it ended goes
//       into the properties ClosedScheduler and StartSchedulerOnRollback (the rollback
//       action's CustomActionData): the installer carries it, no file does.
//   StartSchedulerOnRollback (rollback, as the person who installs)
//       when the installation fails or is cancelled, starts again what the close ended.
//   StartSchedulerAgain (immediate, after InstallFinalize, not on a removal)
//       starts again what the close ended, once the package is installed.
//   KeepRunKey (deferred, as the system account, on a removal)
//       makes the machine's Run key again when the removal of its last value took it away.
//
// Each says what it did in the installation's log. None fails the installation: the package
// marks them to go on whatever they return.

#include <string>
#include <vector>

#include "platform/InstallerSession.h"
#include "platform/SessionPrograms.h"

namespace setup {

inline constexpr const char* kClosedProperty = "ClosedScheduler";
inline constexpr const char* kRollbackAction = "StartSchedulerOnRollback";

// Whether two Windows paths name the same file: letter case ignored, '/' and '\' alike.
bool SamePath(const std::string& a, const std::string& b);

// Whether two token users (SID texts) are the same user: SID texts compare ignoring letter
// case; a user that could not be read is nobody, not even another unread one.
bool SameUser(const std::string& a, const std::string& b);

// The scheduler of an installation folder, with or without its last separator.
std::string SchedulerIn(const std::string& folder);

// Of the programs running with the scheduler's window, those the close may end: the
// scheduler `scheduler` (its image path) running as `user`.
std::vector<platform::RunningProgram> ToClose(const std::vector<platform::RunningProgram>& running,
                                              const std::string& user,
                                              const std::string& scheduler);

// The actions; each returns true when it did all it was asked to.
bool CloseScheduler(platform::InstallerSession& installer, platform::SessionPrograms& session);
bool StartSchedulerAgain(platform::InstallerSession& installer, platform::SessionPrograms& session);
bool StartSchedulerOnRollback(platform::InstallerSession& installer,
                              platform::SessionPrograms& session);
bool KeepRunKey(platform::InstallerSession& installer, platform::SessionPrograms& session);

}  // namespace setup
