#include "setup/SetupAction.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kFolder = "C:\\Program Files\\Harbovale\\";
constexpr const char* kInstalled = "C:\\Program Files\\Harbovale\\HarbovaleScheduler.exe";
constexpr const char* kWindowClass = "HarbovaleSchedulerHiddenWindow";
constexpr const char* kMe = "S-1-5-21-1004336348-1177238915-682003330-1001";
constexpr const char* kColleague = "S-1-5-21-1004336348-1177238915-682003330-1002";

// The installer as an action sees it: properties, and what the action logged and warned.
class RecordingInstaller final : public platform::InstallerSession {
 public:
  std::map<std::string, std::string> properties;
  std::vector<std::string> log;
  std::vector<std::string> warnings;

  std::string Property(const std::string& name) override {
    const auto found = properties.find(name);
    return found == properties.end() ? std::string() : found->second;
  }
  void SetProperty(const std::string& name, const std::string& value) override {
    properties[name] = value;
  }
  void Log(const std::string& line) override { log.push_back(line); }
  void Warn(const std::string& text) override { warnings.push_back(text); }
};

// The session as the action sees it: the programs with the scheduler's window, which of them
// refuse to end, whose the action is, and a record of what it did.
class RecordingSession final : public platform::SessionPrograms {
 public:
  std::vector<platform::RunningProgram> running;
  std::set<unsigned long> refusing;
  std::string ownUser = kMe;
  bool startWorks = true;

  std::vector<unsigned long> ended;
  std::vector<std::string> started;  // "path|folder"
  int runKeysKept = 0;

  std::vector<platform::RunningProgram> WithWindowOfClass(const std::string& windowClass) override {
    if (windowClass != kWindowClass) return {};
    return running;
  }
  bool EndAsAtLogOff(const platform::RunningProgram& program, const std::string& windowClass,
                     std::chrono::milliseconds) override {
    EXPECT_EQ(windowClass, kWindowClass);
    if (refusing.count(program.processId) != 0) return false;
    ended.push_back(program.processId);
    return true;
  }
  bool StartAsDesktopUser(const std::string& path, const std::string& folder) override {
    started.push_back(path + "|" + folder);
    return startWorks;
  }
  std::string OwnUser() override { return ownUser; }
  bool KeepRunKey() override {
    ++runKeysKept;
    return true;
  }
};

RecordingInstaller Installing(const std::string& remove = "") {
  RecordingInstaller installer;
  installer.properties = {{"INSTALLFOLDER", kFolder}, {"REMOVE", remove}};
  return installer;
}

TEST(SameUser, ComparesTheTokensUsers) {
  EXPECT_TRUE(setup::SameUser(kMe, kMe));
  EXPECT_TRUE(setup::SameUser("s-1-5-18", "S-1-5-18")) << "SID texts ignore letter case";
  EXPECT_FALSE(setup::SameUser(kMe, kColleague));
  EXPECT_FALSE(setup::SameUser(kMe, std::string(kMe) + "0")) << "a longer SID is another one";
  EXPECT_FALSE(setup::SameUser("S-1-5-18", kMe)) << "the system account is not the person";
  EXPECT_FALSE(setup::SameUser("", kMe)) << "an unreadable token is nobody's";
  EXPECT_FALSE(setup::SameUser(kMe, ""));
  EXPECT_FALSE(setup::SameUser("", "")) << "two unreadable tokens are not one user";
}

TEST(SamePath, IgnoresLetterCaseAndTheKindOfSlash) {
  EXPECT_TRUE(setup::SamePath(kInstalled, "c:\\program files\\HARBOVALE\\harbovalescheduler.exe"));
  EXPECT_TRUE(setup::SamePath(kInstalled, "C:/Program Files/Harbovale/HarbovaleScheduler.exe"));
  EXPECT_FALSE(setup::SamePath(kInstalled, "D:\\Program Files\\Harbovale\\HarbovaleScheduler.exe"));
  EXPECT_FALSE(setup::SamePath(kInstalled, std::string(kInstalled) + ".old"));
  EXPECT_FALSE(setup::SamePath(kInstalled, ""));
}

TEST(SchedulerIn, TheFoldersSchedulerWithOrWithoutTheLastSeparator) {
  EXPECT_EQ(setup::SchedulerIn(kFolder), kInstalled);
  EXPECT_EQ(setup::SchedulerIn("D:\\Apps\\Harbovale"),
            "D:\\Apps\\Harbovale\\HarbovaleScheduler.exe");
  EXPECT_EQ(setup::SchedulerIn("D:/Apps/"), "D:/Apps/HarbovaleScheduler.exe");
}

// Who the close may end: the person who installs, and the scheduler of the folder the
// package changes, nothing else.
TEST(ToClose, OnlyTheInstallingUsersSchedulerOfThisFolder) {
  struct Case {
    const char* label;
    const char* path;
    const char* processUser;
    const char* installingUser;
    bool closed;
  };
  const Case cases[] = {
      {"mine, this folder", kInstalled, kMe, kMe, true},
      {"mine, letter case and slashes differ", "c:/program files/harbovale/HARBOVALESCHEDULER.EXE",
       kMe, kMe, true},
      {"a colleague's, run as another user on my desktop", kInstalled, kColleague, kMe, false},
      {"mine, as the help desk installs as itself", kInstalled, kMe, kColleague, false},
      {"the system account installs", kInstalled, kMe, "S-1-5-18", false},
      {"mine, a copy in another folder", "D:\\Apps\\Harbovale\\HarbovaleScheduler.exe", kMe, kMe,
       false},
      {"mine, a program beside it of another name", "C:\\Program Files\\Harbovale\\Other.exe", kMe,
       kMe, false},
      {"its token unreadable", kInstalled, "", kMe, false},
      {"the installer's own token unreadable", kInstalled, kMe, "", false},
      {"its path unreadable", "", kMe, kMe, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto chosen = setup::ToClose({{7, c.path, c.processUser}}, c.installingUser, kInstalled);
    EXPECT_EQ(chosen.size(), c.closed ? 1u : 0u);
  }
}

TEST(CloseScheduler, EndsOnlyMineAndHandsWhatItEndedToTheInstaller) {
  auto installer = Installing();
  RecordingSession session;
  session.running = {{11, "c:\\program files\\harbovale\\HarbovaleScheduler.exe", kMe},
                     {12, kInstalled, kColleague},  // run as another user on this desktop
                     {13, "C:\\Users\\me\\Harbovale\\HarbovaleScheduler.exe", kMe},
                     {14, "", ""}};  // a process that could not be read
  EXPECT_TRUE(setup::CloseScheduler(installer, session));
  EXPECT_EQ(session.ended, std::vector<unsigned long>{11});
  EXPECT_EQ(installer.Property("ClosedScheduler"), kInstalled);
  EXPECT_EQ(installer.Property("StartSchedulerOnRollback"), kInstalled)
      << "the rollback action's CustomActionData";
  EXPECT_TRUE(installer.warnings.empty());
  const auto logged = [&](const std::string& part) {
    for (const auto& line : installer.log)
      if (line.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logged("ended c:\\program files\\harbovale\\HarbovaleScheduler.exe (process 11"));
  EXPECT_TRUE(logged("left alone, not this installation's or not this user's: " +
                     std::string(kInstalled) + " (process 12, user " + kColleague + ")"));
}

TEST(CloseScheduler, InTheFolderChosenAtInstallTime) {
  auto installer = Installing();
  installer.properties["INSTALLFOLDER"] = "D:\\Apps\\Harbovale\\";
  RecordingSession session;
  session.running = {{21, kInstalled, kMe},
                     {22, "D:\\Apps\\Harbovale\\HarbovaleScheduler.exe", kMe}};
  EXPECT_TRUE(setup::CloseScheduler(installer, session));
  EXPECT_EQ(session.ended, std::vector<unsigned long>{22});
  EXPECT_EQ(installer.Property("ClosedScheduler"), "D:\\Apps\\Harbovale\\HarbovaleScheduler.exe");
}

TEST(CloseScheduler, WithNothingOfMineRunningNothingIsStartedLater) {
  auto installer = Installing();
  // What an earlier close in this session handed on must not survive this one.
  installer.properties["ClosedScheduler"] = kInstalled;
  installer.properties["StartSchedulerOnRollback"] = kInstalled;
  RecordingSession session;
  session.running = {{31, kInstalled, kColleague}};
  EXPECT_TRUE(setup::CloseScheduler(installer, session));
  EXPECT_TRUE(session.ended.empty());
  EXPECT_EQ(installer.Property("ClosedScheduler"), "");
  EXPECT_EQ(installer.Property("StartSchedulerOnRollback"), "");

  EXPECT_TRUE(setup::StartSchedulerAgain(installer, session));
  installer.properties["CustomActionData"] = installer.Property("StartSchedulerOnRollback");
  EXPECT_TRUE(setup::StartSchedulerOnRollback(installer, session));
  EXPECT_TRUE(session.started.empty());
}

// The roads after a close that ended the scheduler: the installation completes (started again
// after InstallFinalize), or fails or is cancelled (started again by the rollback, from its
// CustomActionData, which the installer copied from the property the close set).
TEST(StartAgain, WhatTheCloseEndedIsStartedOnEitherRoad) {
  for (const bool rolledBack : {false, true}) {
    SCOPED_TRACE(rolledBack ? "rollback" : "completed");
    auto installer = Installing();
    RecordingSession session;
    session.running = {{41, kInstalled, kMe}};
    ASSERT_TRUE(setup::CloseScheduler(installer, session));
    session.running.clear();
    if (rolledBack) {
      RecordingInstaller deferred;  // a deferred action sees only its CustomActionData
      deferred.properties["CustomActionData"] = installer.Property("StartSchedulerOnRollback");
      EXPECT_TRUE(setup::StartSchedulerOnRollback(deferred, session));
    } else {
      EXPECT_TRUE(setup::StartSchedulerAgain(installer, session));
    }
    EXPECT_EQ(session.started,
              std::vector<std::string>{std::string(kInstalled) + "|C:\\Program Files\\Harbovale"});
  }
}

TEST(StartAgain, AFailedStartIsReportedInTheLog) {
  RecordingInstaller installer;
  installer.properties["ClosedScheduler"] = kInstalled;
  RecordingSession session;
  session.startWorks = false;  // no shell of this person in this session, for one
  EXPECT_FALSE(setup::StartSchedulerAgain(installer, session));
  ASSERT_FALSE(installer.log.empty());
  EXPECT_NE(installer.log.back().find("could not start"), std::string::npos)
      << installer.log.back();
}

TEST(CloseScheduler, ASchedulerThatWillNotEndIsReportedAndNotStartedAgain) {
  struct Case {
    const char* label;
    const char* remove;
    const char* warning;  // its start
  };
  const Case cases[] = {
      {"removal", "ALL", "Harbovale Scheduler is running and did not close. Its registration"},
      {"installation or upgrade", "",
       "Harbovale Scheduler is running and did not close. The new version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto installer = Installing(c.remove);
    RecordingSession session;
    session.running = {{51, kInstalled, kMe}};
    session.refusing = {51};
    EXPECT_FALSE(setup::CloseScheduler(installer, session));
    EXPECT_EQ(installer.Property("ClosedScheduler"), "") << "it still runs: nothing to start";
    EXPECT_EQ(installer.Property("StartSchedulerOnRollback"), "");
    ASSERT_EQ(installer.warnings.size(), 1u);
    EXPECT_EQ(installer.warnings[0].rfind(c.warning, 0), 0u) << installer.warnings[0];
  }
}

TEST(KeepRunKey, TouchesNothingButTheKey) {
  RecordingInstaller installer;
  RecordingSession session;
  session.running = {{61, kInstalled, kMe}};
  EXPECT_TRUE(setup::KeepRunKey(installer, session));
  EXPECT_EQ(session.runKeysKept, 1);
  EXPECT_TRUE(session.ended.empty());
  EXPECT_TRUE(session.started.empty());
}

}  // namespace
