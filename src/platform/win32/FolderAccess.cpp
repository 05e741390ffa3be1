#include "platform/FolderAccess.h"

#include <windows.h>

#include <vector>

namespace platform {

namespace {

// The security descriptor of `folder` (owner, group and access list), or empty.
std::vector<unsigned char> FolderSecurity(const std::string& folder) {
  constexpr SECURITY_INFORMATION kParts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  GetFileSecurityA(folder.c_str(), kParts, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> descriptor(size);
  if (!GetFileSecurityA(folder.c_str(), kParts, descriptor.data(), size, &size)) return {};
  return descriptor;
}

}  // namespace

bool FolderRefusesNewFiles(const std::string& folder) {
  // The folder's access list checked against this process's own token, which for an
  // administrator under UAC is the filtered one that a log-on start gets: the same rights a
  // save is refused or granted with. Only a refusal for lack of rights sends a save to the
  // virtual store, so a read-only volume is not asked about.
  std::vector<unsigned char> descriptor = FolderSecurity(folder);
  if (descriptor.empty()) return false;
  HANDLE process = nullptr, token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) return false;
  const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
  CloseHandle(process);
  if (!duplicated) return false;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  DWORD wanted = FILE_ADD_FILE;
  MapGenericMask(&wanted, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges, granted = 0;
  BOOL allowed = FALSE;
  const BOOL checked = AccessCheck(descriptor.data(), token, wanted, &mapping, &privileges,
                                   &privilegesSize, &granted, &allowed);
  CloseHandle(token);
  return checked && !allowed;
}

}  // namespace platform
