// HarbovaleSetupAction.exe: the custom action of the Windows Installer package (see
// setup/SetupAction.h). A windowless program: the installer runs it hidden.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/SessionPrograms.h"
#include "setup/SetupAction.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto request = setup::ParseRequest(arguments);
  if (!request) return setup::kUsage;
  std::error_code error;
  const auto temporary = std::filesystem::temp_directory_path(error);
  if (error) return setup::kNotDone;
  return setup::Perform(*request, platform::ThisSession(), setup::NoteIn(temporary));
}
