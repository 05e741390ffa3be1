// The installer's session through msi.dll's calls for custom actions.

#include "platform/InstallerSession.h"

// clang-format off
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
// clang-format on

#include <vector>

namespace platform {

namespace {

// A record closed when it goes out of scope.
class Record {
 public:
  explicit Record(unsigned fields) : handle_(MsiCreateRecord(fields)) {}
  ~Record() {
    if (handle_ != 0) MsiCloseHandle(handle_);
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  MSIHANDLE get() const { return handle_; }

 private:
  MSIHANDLE handle_;
};

class MsiInstallerSession final : public InstallerSession {
 public:
  explicit MsiInstallerSession(MSIHANDLE handle) : handle_(handle) {}

  std::string Property(const std::string& name) override {
    DWORD size = 0;
    char empty[1] = "";
    if (MsiGetPropertyA(handle_, name.c_str(), empty, &size) != ERROR_MORE_DATA) return {};
    std::vector<char> buffer(size + 1);
    size = static_cast<DWORD>(buffer.size());
    if (MsiGetPropertyA(handle_, name.c_str(), buffer.data(), &size) != ERROR_SUCCESS) return {};
    return std::string(buffer.data(), size);
  }

  void SetProperty(const std::string& name, const std::string& value) override {
    MsiSetPropertyA(handle_, name.c_str(), value.c_str());
  }

  void Log(const std::string& line) override { Message(INSTALLMESSAGE_INFO, line); }

  void Warn(const std::string& text) override {
    Message(static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_WARNING | MB_OK | MB_ICONWARNING), text);
  }

 private:
  // The text goes in field 1 behind the template "[1]", so that brackets in it (a path may
  // hold them) are never read as the installer's formatting.
  void Message(INSTALLMESSAGE kind, const std::string& text) {
    Record record(1);
    if (record.get() == 0) return;
    MsiRecordSetStringA(record.get(), 0, "[1]");
    MsiRecordSetStringA(record.get(), 1, text.c_str());
    MsiProcessMessage(handle_, kind, record.get());
  }

  MSIHANDLE handle_;
};

}  // namespace

std::unique_ptr<InstallerSession> InstallerSessionOf(unsigned long handle) {
  return std::make_unique<MsiInstallerSession>(static_cast<MSIHANDLE>(handle));
}

}  // namespace platform
