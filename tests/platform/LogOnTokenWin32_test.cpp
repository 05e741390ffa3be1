// Which token a folder's rights are judged with: the one the scheduler has when it starts at
// log-on. For an administrator under UAC that is the filtered token, also when the asker (the
// companion started "as administrator") runs with the full one. Wine has no split token: the
// token calls are played, and the folder is a real one.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "fakes/TempFolder.h"
#include "platform/FolderAccess.h"
#include "platform/win32/TokenCalls.h"

namespace {

// Stand-ins for the handles: the process's full token, its copy for AccessCheck, and the
// filtered token linked to it.
const HANDLE kProcessToken = reinterpret_cast<HANDLE>(0x1000);
const HANDLE kProcessTokenCopy = reinterpret_cast<HANDLE>(0x2000);
const HANDLE kFilteredToken = reinterpret_cast<HANDLE>(0x3000);

// What the played system answers, and what it was asked.
struct PlayedTokens {
  bool elevationKnown = true;
  TOKEN_ELEVATION_TYPE elevation = TokenElevationTypeDefault;
  bool linkedGiven = true;
  // The folder lets the full token add files, the filtered one not.
  HANDLE judged = nullptr;
  std::multiset<HANDLE> closed;
};
PlayedTokens* played = nullptr;

BOOL WINAPI PlayedOpenProcessToken(HANDLE, DWORD, PHANDLE token) {
  *token = kProcessToken;
  return TRUE;
}
BOOL WINAPI PlayedGetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind,
                                      LPVOID information, DWORD size, PDWORD needed) {
  if (token != kProcessToken) return FALSE;
  if (kind == TokenElevationType && played->elevationKnown &&
      size >= sizeof(TOKEN_ELEVATION_TYPE)) {
    *static_cast<TOKEN_ELEVATION_TYPE*>(information) = played->elevation;
    *needed = sizeof(TOKEN_ELEVATION_TYPE);
    return TRUE;
  }
  if (kind == TokenLinkedToken && played->linkedGiven && size >= sizeof(TOKEN_LINKED_TOKEN)) {
    static_cast<TOKEN_LINKED_TOKEN*>(information)->LinkedToken = kFilteredToken;
    *needed = sizeof(TOKEN_LINKED_TOKEN);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
BOOL WINAPI PlayedDuplicateToken(HANDLE token, SECURITY_IMPERSONATION_LEVEL, PHANDLE copy) {
  if (token != kProcessToken) return FALSE;
  *copy = kProcessTokenCopy;
  return TRUE;
}
BOOL WINAPI PlayedAccessCheck(PSECURITY_DESCRIPTOR, HANDLE token, DWORD, PGENERIC_MAPPING,
                              PPRIVILEGE_SET, LPDWORD, LPDWORD granted, LPBOOL allowed) {
  played->judged = token;
  *allowed = token != kFilteredToken;
  *granted = *allowed ? FILE_ADD_FILE : 0;
  return TRUE;
}
BOOL WINAPI PlayedCloseHandle(HANDLE handle) {
  played->closed.insert(handle);
  return TRUE;
}

TEST(LogOnTokenWin32, AnElevatedAskerJudgesWithTheFilteredTokenLinkedToItsOwn) {
  struct Case {
    const char* label;
    bool elevationKnown;
    TOKEN_ELEVATION_TYPE elevation;
    bool linkedGiven;
    HANDLE judged;
    bool refuses;
  };
  const Case cases[] = {
      {"no split token (UAC off, a standard user)", true, TokenElevationTypeDefault, true,
       kProcessTokenCopy, false},
      {"elevated: the filtered token", true, TokenElevationTypeFull, true, kFilteredToken, true},
      {"already the filtered token", true, TokenElevationTypeLimited, true, kProcessTokenCopy,
       false},
      {"elevated, but the linked token withheld", true, TokenElevationTypeFull, false,
       kProcessTokenCopy, false},
      {"the elevation unknown (an older system)", false, TokenElevationTypeFull, true,
       kProcessTokenCopy, false},
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PlayedTokens tokens;
    tokens.elevationKnown = c.elevationKnown;
    tokens.elevation = c.elevation;
    tokens.linkedGiven = c.linkedGiven;
    played = &tokens;
    platform::SystemTokenCalls() = {PlayedOpenProcessToken, PlayedGetTokenInformation,
                                    PlayedDuplicateToken, PlayedAccessCheck, PlayedCloseHandle};
    const bool refuses = platform::FolderRefusesNewFiles(folder.Path());
    platform::SystemTokenCalls() = platform::RealTokenCalls();
    EXPECT_EQ(tokens.judged, c.judged);
    EXPECT_EQ(refuses, c.refuses);
    // Every token opened is let go, once.
    EXPECT_EQ(tokens.closed, (std::multiset<HANDLE>{kProcessToken, c.judged}));
  }
}

}  // namespace

#endif
