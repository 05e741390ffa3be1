#pragma once
// What the installer's custom action does (HarbovaleSetupAction.exe, run by the package from
// its Binary table, as the person who installs):
//
//   close "<folder>\HarbovaleScheduler.exe" ui=<UILevel> remove=<REMOVE>
//       before the package touches a file: ends the scheduler of that path running in this
//       session as the system ends programs at log-off, and waits for it. On an installation
//       or upgrade (remove= empty) it leaves a note when it closed one, for start-again.
//   start-again "<folder>\HarbovaleScheduler.exe"
//       once the package is installed: when the note is there, starts that scheduler again
//       as the person's desktop would (see platform::SessionPrograms::StartAsDesktopUser).
//   keep-run-key
//       after the removal of the Run value, as the system account: makes the machine's Run
//       key again when the removal of its last value took it away.
//
// Exit code 0: done; 1: a scheduler would not end, or could not be started again, or the
// key could not be made; 2: usage.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/SessionPrograms.h"

namespace setup {

enum class Verb { Close, StartAgain, KeepRunKey };

struct Request {
  Verb verb = Verb::Close;
  std::string scheduler;  // full path of the installed scheduler (none for keep-run-key)
  int uiLevel = 2;        // the installer's UILevel: 2 no UI, 3 basic, 4 reduced, 5 full
  bool removing = false;  // the product is being removed (REMOVE set)
};

// The request of a command line (arguments after the program's name); nothing when it is not one.
std::optional<Request> ParseRequest(const std::vector<std::string>& arguments);

// Whether two Windows paths name the same file: letter case ignored, '/' and '\' alike.
bool SamePath(const std::string& a, const std::string& b);

// The note left by close for start-again, in the person's temporary folder.
std::filesystem::path NoteIn(const std::filesystem::path& folder);

// Carries out the request; returns the exit code.
int Perform(const Request& request, platform::SessionPrograms& session,
            const std::filesystem::path& note);

inline constexpr int kDone = 0;
inline constexpr int kNotDone = 1;
inline constexpr int kUsage = 2;

}  // namespace setup
