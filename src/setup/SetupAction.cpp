#include "setup/SetupAction.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <system_error>

#include "platform/win32/SchedulerWindow.h"

namespace setup {

namespace {

constexpr const char* kCaption = "Harbovale Scheduler";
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

int Close(const Request& request, platform::SessionPrograms& session,
          const std::filesystem::path& note) {
  bool closedAny = false;
  bool closedAll = true;
  for (const auto& program : session.WithWindowOfClass(platform::kSchedulerWindowClass)) {
    if (!SamePath(program.path, request.scheduler)) continue;  // another copy, not ours
    if (session.EndAsAtLogOff(program, platform::kSchedulerWindowClass, kEndDeadline))
      closedAny = true;
    else
      closedAll = false;
  }
  // An upgrade's removal of the older product runs this too (with remove= set): the note of
  // the newer package's own close, made before, must stay for its start-again.
  if (!request.removing) {
    std::error_code ignored;
    if (closedAny && closedAll) {
      std::ofstream(note) << request.scheduler << '\n';
    } else {
      std::filesystem::remove(note, ignored);
    }
  }
  if (closedAll) return kDone;
  // With the installer's own windows showing (reduced or full UI) a person is there to read
  // it; a silent installation must never wait for a click.
  if (request.uiLevel >= 4)
    session.Tell(kCaption, request.removing ? kNotClosedWhileRemoving : kNotClosedWhileInstalling);
  return kNotDone;
}

int StartAgain(const Request& request, platform::SessionPrograms& session,
               const std::filesystem::path& note) {
  std::error_code error;
  if (!std::filesystem::remove(note, error)) return kDone;  // nothing was closed: nothing to start
  const auto folder = std::filesystem::path(request.scheduler).parent_path().string();
  return session.StartAsDesktopUser(request.scheduler, folder) ? kDone : kNotDone;
}

}  // namespace

std::optional<Request> ParseRequest(const std::vector<std::string>& arguments) {
  Request request;
  if (arguments.size() == 1 && arguments[0] == "keep-run-key") {
    request.verb = Verb::KeepRunKey;
    return request;
  }
  if (arguments.size() < 2 || arguments[1].empty()) return std::nullopt;
  if (arguments[0] == "close") {
    request.verb = Verb::Close;
  } else if (arguments[0] == "start-again") {
    request.verb = Verb::StartAgain;
  } else {
    return std::nullopt;
  }
  request.scheduler = arguments[1];
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const std::string& item = arguments[i];
    if (request.verb == Verb::Close && item.starts_with("ui=")) {
      const std::string level = item.substr(3);
      if (level.empty() ||
          !std::all_of(level.begin(), level.end(),
                       [](unsigned char c) { return std::isdigit(c); }) ||
          level.size() > 2)
        return std::nullopt;
      request.uiLevel = std::stoi(level);
    } else if (request.verb == Verb::Close && item.starts_with("remove=")) {
      request.removing = item.size() > 7;
    } else {
      return std::nullopt;
    }
  }
  return request;
}

bool SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Folded(x) == Folded(y); });
}

std::filesystem::path NoteIn(const std::filesystem::path& folder) {
  return folder / "Harbovale Scheduler closed by its installer.txt";
}

int Perform(const Request& request, platform::SessionPrograms& session,
            const std::filesystem::path& note) {
  switch (request.verb) {
    case Verb::Close:
      return Close(request, session, note);
    case Verb::StartAgain:
      return StartAgain(request, session, note);
    case Verb::KeepRunKey:
      return session.KeepRunKey() ? kDone : kNotDone;
  }
  return kUsage;
}

}  // namespace setup
