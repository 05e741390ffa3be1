#pragma once
// The token calls with which the Win32 backend judges a folder's rights, reached through one
// table so that a test can play an elevated administrator (who has a filtered token linked
// to the full one) on a system that has no such split, and see which token was judged.

#include <windows.h>

namespace platform {

struct TokenCalls {
  BOOL(WINAPI* openProcessToken)(HANDLE process, DWORD access, PHANDLE token);
  BOOL(WINAPI* getTokenInformation)
  (HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size, PDWORD needed);
  BOOL(WINAPI* duplicateToken)(HANDLE token, SECURITY_IMPERSONATION_LEVEL level, PHANDLE copy);
  BOOL(WINAPI* accessCheck)
  (PSECURITY_DESCRIPTOR descriptor, HANDLE token, DWORD wanted, PGENERIC_MAPPING mapping,
   PPRIVILEGE_SET privileges, LPDWORD privilegesSize, LPDWORD granted, LPBOOL allowed);
  BOOL(WINAPI* closeHandle)(HANDLE handle);
};

// The table in use; starts out holding the real calls.
TokenCalls& SystemTokenCalls();
// The real calls, for putting them back.
const TokenCalls& RealTokenCalls();

}  // namespace platform
