#pragma once
// The programs of the person's own session, as the installer's custom action meets them
// (Windows only: the package's HarbovaleSetupAction.dll). Only this session's desktop is
// looked at; a program of another session is never seen. On one desktop a program may still
// run as another user ("run as a different user"): each one found says whose it is.

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// A process with a top-level window of the class asked for.
struct RunningProgram {
  unsigned long processId = 0;
  std::string path;  // its executable's full path, long names; empty when it cannot be read
  std::string user;  // the user of its process token, as a SID text; empty when it cannot be read
};

class SessionPrograms {
 public:
  virtual ~SessionPrograms() = default;
  // Every process of this desktop with a top-level window (hidden ones included) of that class.
  virtual std::vector<RunningProgram> WithWindowOfClass(const std::string& windowClass) = 0;
  // Ends the program as the system does at log-off: WM_QUERYENDSESSION, then WM_ENDSESSION,
  // to each of its top-level windows of that class; true once the process has ended, false
  // when it refused or is still running at the deadline.
  virtual bool EndAsAtLogOff(const RunningProgram& program, const std::string& windowClass,
                             std::chrono::milliseconds deadline) = 0;
  // Starts `path` in `folder` as the person's desktop starts programs: as a child of the
  // session's shell, with its token and environment, so with the rights of the programs
  // started at log-on and never with the installer's. False when there is no shell of this
  // person in this session (an installation by the system account, for one) or the start
  // failed: then nothing was started.
  virtual bool StartAsDesktopUser(const std::string& path, const std::string& folder) = 0;
  // The user this code runs as (the thread's token while it impersonates one, else the
  // process's), as a SID text: the person who installs; empty when it cannot be read.
  virtual std::string OwnUser() = 0;
  // Makes the machine's Run key (SOFTWARE\Microsoft\Windows\CurrentVersion\Run under
  // HKEY_LOCAL_MACHINE) again if it is missing: the installer deletes a key that its last
  // value leaves empty, and the Run key is the system's. Needs the system's rights.
  virtual bool KeepRunKey() = 0;
};

// The session of the running process.
SessionPrograms& ThisSession();

}  // namespace platform
