#include "platform/FolderAccess.h"

#include <windows.h>

#include <vector>

#include "platform/win32/TokenCalls.h"

namespace platform {

namespace {

constexpr TokenCalls kRealTokenCalls{OpenProcessToken, GetTokenInformation, DuplicateToken,
                                     AccessCheck, CloseHandle};
TokenCalls tokenCalls = kRealTokenCalls;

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

// The filtered token linked to `process` when that is an administrator's full (elevated)
// token, or nothing: the token that the same user's start at log-on gets. Given out as an
// identification token, which AccessCheck takes as it is.
HANDLE LinkedFilteredToken(const TokenCalls& calls, HANDLE process) {
  TOKEN_ELEVATION_TYPE elevation = TokenElevationTypeDefault;
  DWORD size = 0;
  if (!calls.getTokenInformation(process, TokenElevationType, &elevation, sizeof elevation,
                                 &size) ||
      elevation != TokenElevationTypeFull)
    return nullptr;
  TOKEN_LINKED_TOKEN linked{};
  if (!calls.getTokenInformation(process, TokenLinkedToken, &linked, sizeof linked, &size))
    return nullptr;
  return linked.LinkedToken;
}

// The token whose rights the scheduler has when it starts at log-on, for AccessCheck: this
// process's own, unless this process runs elevated (the companion started "as
// administrator"), then the filtered one linked to it; nothing when neither can be had.
HANDLE LogOnToken(const TokenCalls& calls) {
  HANDLE process = nullptr;
  if (!calls.openProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process))
    return nullptr;
  HANDLE token = LinkedFilteredToken(calls, process);
  if (token == nullptr) {
    // A process token is a primary one; AccessCheck takes an impersonation token.
    HANDLE copy = nullptr;
    if (calls.duplicateToken(process, SecurityImpersonation, &copy)) token = copy;
  }
  calls.closeHandle(process);
  return token;
}

}  // namespace

TokenCalls& SystemTokenCalls() { return tokenCalls; }
const TokenCalls& RealTokenCalls() { return kRealTokenCalls; }

bool FolderRefusesNewFiles(const std::string& folder) {
  // The folder's access list checked against the token the scheduler runs with when the
  // system starts it at log-on: for an administrator under UAC the filtered one, even when
  // the asker runs elevated. Those are the rights a save of the scheduler is refused or
  // granted with. Only a refusal for lack of rights sends a save to the virtual store, so a
  // read-only volume is not asked about.
  const TokenCalls& calls = tokenCalls;
  std::vector<unsigned char> descriptor = FolderSecurity(folder);
  if (descriptor.empty()) return false;
  const HANDLE token = LogOnToken(calls);
  if (token == nullptr) return false;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  DWORD wanted = FILE_ADD_FILE;
  MapGenericMask(&wanted, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges, granted = 0;
  BOOL allowed = FALSE;
  const BOOL checked = calls.accessCheck(descriptor.data(), token, wanted, &mapping, &privileges,
                                         &privilegesSize, &granted, &allowed);
  calls.closeHandle(token);
  return checked && !allowed;
}

}  // namespace platform
