#pragma once
// The Windows Installer session that runs a custom action of the package: its properties
// (CustomActionData among them in a deferred or rollback action) and its log.

#include <memory>
#include <string>

namespace platform {

class InstallerSession {
 public:
  virtual ~InstallerSession() = default;
  // The property's value; empty when it is not set.
  virtual std::string Property(const std::string& name) = 0;
  // Sets a property for the actions that come later (immediate actions only).
  virtual void SetProperty(const std::string& name, const std::string& value) = 0;
  // A line in the installation's log.
  virtual void Log(const std::string& line) = 0;
  // A warning: a box with OK where the installation shows its own windows, else only a line
  // in the log; a silent installation never waits for a click.
  virtual void Warn(const std::string& text) = 0;
};

// The session of the handle that the installer passes to a custom action's entry point.
std::unique_ptr<InstallerSession> InstallerSessionOf(unsigned long handle);

}  // namespace platform
