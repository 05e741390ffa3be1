// Whether a folder would refuse this user a new file, asked without writing: the answer the
// companion gives for where the scheduler's first save will land.

#include "platform/FolderAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "fakes/TempFolder.h"
#include "platform/Files.h"

namespace {

#ifdef _WIN32
// Gives `folder` an access list that lets everyone read and search it, and nothing more (or,
// with `all`, everything).
void LetEveryone(const std::string& folder, bool all) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(
      AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  alignas(ACL) unsigned char buffer[256];
  auto* acl = reinterpret_cast<ACL*>(buffer);
  ASSERT_TRUE(InitializeAcl(acl, sizeof buffer, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION,
                                  all ? FILE_ALL_ACCESS : FILE_GENERIC_READ | FILE_GENERIC_EXECUTE,
                                  everyone));
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
  ASSERT_TRUE(SetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, &descriptor));
  FreeSid(everyone);
}

// The answer for this process, whose user is the folder's only reader.
bool RefusesThisUser(const std::string& folder) { return platform::FolderRefusesNewFiles(folder); }
#else
// The answer for an ordinary user: for root, the answer of a child that has become nobody
// (root may write anywhere, as the scheduler's users may not).
bool RefusesThisUser(const std::string& folder) {
  if (geteuid() != 0) return platform::FolderRefusesNewFiles(folder);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(platform::FolderRefusesNewFiles(folder) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "the child could not become nobody";
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}
#endif

TEST(FolderRefusesNewFiles, OnlyAFolderWithoutTheRightsRefuses) {
  const TempFolder folder;
  const std::string programs = folder.PathOf("programs") + platform::kPathSeparator;
  ASSERT_TRUE(std::filesystem::create_directories(programs));
#ifdef _WIN32
  LetEveryone(programs, true);
  EXPECT_FALSE(RefusesThisUser(programs));
  LetEveryone(programs, false);
  EXPECT_TRUE(RefusesThisUser(programs));
  LetEveryone(programs, true);  // so that the folder can go again
#else
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);  // an ordinary user may reach it
  ASSERT_EQ(chmod(programs.c_str(), 0777), 0);
  EXPECT_FALSE(RefusesThisUser(programs));
  ASSERT_EQ(chmod(programs.c_str(), 0555), 0);  // as installed by root: read and search only
  EXPECT_TRUE(RefusesThisUser(programs));
  ASSERT_EQ(chmod(programs.c_str(), 0755), 0);
#endif
  // Nothing to ask about: the save would fail in another way, not for lack of rights.
  EXPECT_FALSE(
      platform::FolderRefusesNewFiles(folder.PathOf("missing") + platform::kPathSeparator));
}

}  // namespace
