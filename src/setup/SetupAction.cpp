#include "setup/SetupAction.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/win32/SchedulerWindow.h"

namespace setup {

namespace {

constexpr const char* kSchedulerFile = "HarbovaleScheduler.exe";
// A scheduler ends within a tick of the message; this leaves room for a slow machine.
constexpr std::chrono::seconds kEndDeadline{20};

constexpr const char* kNotClosedWhileRemoving =
    "Harbovale Scheduler is running and did not close. Its registration to start at log-on "
    "is removed now; its program is removed when Windows restarts.";
constexpr const char* kNotClosedWhileInstalling =
    "Harbovale Scheduler is running and did not close. The new version takes its place when "
    "Windows restarts.";

char Folded(char c) {
  if (c == '/') return '\\';
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Folded(x) == Folded(y); });
}

std::string Described(const platform::RunningProgram& program) {
  return (program.path.empty() ? std::string("(path unreadable)") : program.path) + " (process " +
         std::to_string(program.processId) + ", user " +
         (program.user.empty() ? std::string("unreadable") : program.user) + ")";
}

// Starts again the scheduler that the close ended, if it ended one.
bool StartAgain(const std::string& action, const std::string& scheduler,
                platform::InstallerSession& installer, platform::SessionPrograms& session) {
  if (scheduler.empty()) {
    installer.Log(action + ": the close ended no scheduler; nothing to start.");
    return true;
  }
  const std::string folder = scheduler.substr(0, scheduler.find_last_of("\\/"));
  if (session.StartAsDesktopUser(scheduler, folder)) {
    installer.Log(action + ": started " + scheduler + " again on this person's desktop.");
    return true;
  }
  installer.Log(action + ": could not start " + scheduler +
                " again (no desktop of this person in this session); it starts at the next "
                "log-on.");
  return false;
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b) { return SameText(a, b); }

bool SameUser(const std::string& a, const std::string& b) { return !a.empty() && SameText(a, b); }

std::string SchedulerIn(const std::string& folder) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
    return folder + kSchedulerFile;
  return folder + '\\' + kSchedulerFile;
}

std::vector<platform::RunningProgram> ToClose(const std::vector<platform::RunningProgram>& running,
                                              const std::string& user,
                                              const std::string& scheduler) {
  std::vector<platform::RunningProgram> chosen;
  for (const auto& program : running)
    if (SamePath(program.path, scheduler) && SameUser(program.user, user))
      chosen.push_back(program);
  return chosen;
}

bool CloseScheduler(platform::InstallerSession& installer, platform::SessionPrograms& session) {
  const std::string folder = installer.Property("INSTALLFOLDER");
  const std::string scheduler = SchedulerIn(folder);
  const std::string user = session.OwnUser();
  const auto running = session.WithWindowOfClass(platform::kSchedulerWindowClass);
  const auto chosen = ToClose(running, user, scheduler);
  installer.Log("CloseScheduler: looking for " + scheduler + " running as " +
                (user.empty() ? std::string("(unreadable user)") : user) + ": " +
                std::to_string(running.size()) + " scheduler(s) on this desktop.");
  for (const auto& program : running)
    if (std::none_of(chosen.begin(), chosen.end(),
                     [&](const auto& c) { return c.processId == program.processId; }))
      installer.Log("CloseScheduler: left alone, not this installation's or not this user's: " +
                    Described(program));
  bool ended = false;
  bool refused = false;
  for (const auto& program : chosen) {
    if (session.EndAsAtLogOff(program, platform::kSchedulerWindowClass, kEndDeadline)) {
      installer.Log("CloseScheduler: ended " + Described(program) + " as at log-off.");
      ended = true;
    } else {
      installer.Log("CloseScheduler: " + Described(program) + " did not end.");
      refused = true;
    }
  }
  // What the close ended, for the start again after the installation and for the rollback.
  const std::string closed = ended ? scheduler : std::string();
  installer.SetProperty(kClosedProperty, closed);
  installer.SetProperty(kRollbackAction, closed);
  if (!refused) return true;
  const bool removing = !installer.Property("REMOVE").empty();
  installer.Warn(removing ? kNotClosedWhileRemoving : kNotClosedWhileInstalling);
  return false;
}

bool StartSchedulerAgain(platform::InstallerSession& installer,
                         platform::SessionPrograms& session) {
  return StartAgain("StartSchedulerAgain", installer.Property(kClosedProperty), installer, session);
}

bool StartSchedulerOnRollback(platform::InstallerSession& installer,
                              platform::SessionPrograms& session) {
  return StartAgain(kRollbackAction, installer.Property("CustomActionData"), installer, session);
}

bool KeepRunKey(platform::InstallerSession& installer, platform::SessionPrograms& session) {
  if (session.KeepRunKey()) return true;
  installer.Log("KeepRunKey: could not make the machine's Run key again.");
  return false;
}

}  // namespace setup
