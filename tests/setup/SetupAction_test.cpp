#include "setup/SetupAction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fakes/TempFolder.h"

namespace {

constexpr const char* kInstalled = "C:\\Program Files\\Harbovale\\HarbovaleScheduler.exe";
constexpr const char* kWindowClass = "HarbovaleSchedulerHiddenWindow";

// The session as the action sees it: the programs with a window of each class, which of them
// refuse to end, and a record of what the action did.
class RecordingSession final : public platform::SessionPrograms {
 public:
  std::vector<platform::RunningProgram> running;  // with the scheduler's window class
  std::set<unsigned long> refusing;
  bool startWorks = true;

  std::vector<unsigned long> ended;
  std::vector<std::string> started;  // "path|folder"
  std::vector<std::string> told;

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
  void Tell(const std::string& caption, const std::string& text) override {
    told.push_back(caption + ": " + text);
  }
  bool KeepRunKey() override {
    ++runKeysKept;
    return true;
  }
  int runKeysKept = 0;
};

setup::Request Close(bool removing = false, int uiLevel = 2) {
  return {setup::Verb::Close, kInstalled, uiLevel, removing};
}
setup::Request StartAgain() { return {setup::Verb::StartAgain, kInstalled, 2, false}; }

TEST(ParseRequest, ReadsTheCommandLinesThePackageWrites) {
  const auto close = setup::ParseRequest({"close", kInstalled, "ui=5", "remove=ALL"});
  ASSERT_TRUE(close);
  EXPECT_EQ(close->verb, setup::Verb::Close);
  EXPECT_EQ(close->scheduler, kInstalled);
  EXPECT_EQ(close->uiLevel, 5);
  EXPECT_TRUE(close->removing);

  // An installation or upgrade: the installer writes an empty REMOVE.
  const auto installing = setup::ParseRequest({"close", kInstalled, "ui=2", "remove="});
  ASSERT_TRUE(installing);
  EXPECT_FALSE(installing->removing);
  EXPECT_EQ(installing->uiLevel, 2);

  const auto again = setup::ParseRequest({"start-again", kInstalled});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->verb, setup::Verb::StartAgain);
  EXPECT_EQ(again->scheduler, kInstalled);

  const auto keep = setup::ParseRequest({"keep-run-key"});
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->verb, setup::Verb::KeepRunKey);
}

TEST(ParseRequest, RefusesAnythingElse) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"close"},
      {"close", ""},
      {"stop", kInstalled},
      {"close", kInstalled, "ui="},
      {"close", kInstalled, "ui=five"},
      {"close", kInstalled, "ui=123"},
      {"close", kInstalled, "quiet"},
      {"start-again", kInstalled, "ui=5"},
      {"keep-run-key", kInstalled},
  };
  for (const auto& arguments : wrong) {
    std::string line;
    for (const auto& argument : arguments) line += "[" + argument + "]";
    EXPECT_FALSE(setup::ParseRequest(arguments)) << line;
  }
}

TEST(SamePath, IgnoresLetterCaseAndTheKindOfSlash) {
  EXPECT_TRUE(setup::SamePath(kInstalled, "c:\\program files\\HARBOVALE\\harbovalescheduler.exe"));
  EXPECT_TRUE(setup::SamePath(kInstalled, "C:/Program Files/Harbovale/HarbovaleScheduler.exe"));
  EXPECT_FALSE(setup::SamePath(kInstalled, "D:\\Program Files\\Harbovale\\HarbovaleScheduler.exe"));
  EXPECT_FALSE(setup::SamePath(kInstalled, std::string(kInstalled) + ".old"));
  EXPECT_FALSE(setup::SamePath(kInstalled, ""));
}

TEST(CloseAction, EndsOnlyTheInstalledSchedulerAndLeavesANoteForTheUpgrade) {
  TempFolder temp;
  const auto note = setup::NoteIn(temp.Root());
  RecordingSession session;
  session.running = {{11, "c:\\program files\\harbovale\\HarbovaleScheduler.exe"},
                     {12, "C:\\Users\\me\\Harbovale\\HarbovaleScheduler.exe"},  // a copy of its own
                     {13, ""}};  // a process whose path could not be read
  EXPECT_EQ(setup::Perform(Close(), session, note), setup::kDone);
  EXPECT_EQ(session.ended, std::vector<unsigned long>{11});
  EXPECT_TRUE(std::filesystem::exists(note));
  EXPECT_TRUE(session.told.empty());
}

TEST(CloseAction, WithNothingRunningStartsNothingLater) {
  TempFolder temp;
  const auto note = setup::NoteIn(temp.Root());
  temp.Write(note.filename().string(), "left by an installation that failed\n");
  RecordingSession session;
  EXPECT_EQ(setup::Perform(Close(), session, note), setup::kDone);
  EXPECT_FALSE(std::filesystem::exists(note)) << "an old note must not start a scheduler";
  EXPECT_EQ(setup::Perform(StartAgain(), session, note), setup::kDone);
  EXPECT_TRUE(session.started.empty());
}

// The road of an upgrade: the new package closes the scheduler, the older product's removal
// runs its own close (finding nothing, with REMOVE set), the new files are installed, and the
// new package starts the scheduler again, once.
TEST(CloseAction, AnUpgradeStartsTheSchedulerAgainOnceAfterTheOlderProductsRemoval) {
  TempFolder temp;
  const auto note = setup::NoteIn(temp.Root());
  RecordingSession session;
  session.running = {{21, kInstalled}};
  ASSERT_EQ(setup::Perform(Close(), session, note), setup::kDone);
  session.running.clear();
  ASSERT_EQ(setup::Perform(Close(/*removing=*/true), session, note), setup::kDone);
  EXPECT_EQ(setup::Perform(StartAgain(), session, note), setup::kDone);
  EXPECT_EQ(session.started,
            std::vector<std::string>{std::string(kInstalled) + "|C:\\Program Files\\Harbovale"});
  EXPECT_EQ(setup::Perform(StartAgain(), session, note), setup::kDone);
  EXPECT_EQ(session.started.size(), 1u) << "a second start-again finds no note";
}

TEST(CloseAction, ARemovalClosesTheSchedulerAndNeverStartsItAgain) {
  TempFolder temp;
  const auto note = setup::NoteIn(temp.Root());
  RecordingSession session;
  session.running = {{31, kInstalled}};
  EXPECT_EQ(setup::Perform(Close(/*removing=*/true), session, note), setup::kDone);
  EXPECT_EQ(session.ended, std::vector<unsigned long>{31});
  EXPECT_FALSE(std::filesystem::exists(note));
}

TEST(CloseAction, ASchedulerThatWillNotEndIsReportedWhereAPersonIsThere) {
  struct Case {
    const char* label;
    bool removing;
    int uiLevel;
    const char* told;  // the start of the box's text; nullptr: no box
  };
  const Case cases[] = {
      {"removal, silent", true, 2, nullptr},
      {"removal, basic UI", true, 3, nullptr},
      {"removal, full UI", true, 5,
       "Harbovale Scheduler: Harbovale Scheduler is running and did not close. Its registration"},
      {"upgrade, silent", false, 2, nullptr},
      {"upgrade, reduced UI", false, 4,
       "Harbovale Scheduler: Harbovale Scheduler is running and did not close. The new version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder temp;
    const auto note = setup::NoteIn(temp.Root());
    RecordingSession session;
    session.running = {{41, kInstalled}, {42, kInstalled}};
    session.refusing = {41};
    EXPECT_EQ(setup::Perform(Close(c.removing, c.uiLevel), session, note), setup::kNotDone);
    EXPECT_EQ(session.ended, std::vector<unsigned long>{42}) << "the others are still closed";
    EXPECT_FALSE(std::filesystem::exists(note)) << "one still runs: nothing is started again";
    if (c.told == nullptr) {
      EXPECT_TRUE(session.told.empty());
    } else {
      ASSERT_EQ(session.told.size(), 1u);
      EXPECT_EQ(session.told[0].rfind(c.told, 0), 0u) << session.told[0];
    }
  }
}

TEST(KeepRunKeyAction, TouchesNothingButTheKey) {
  TempFolder temp;
  const auto note = setup::NoteIn(temp.Root());
  RecordingSession session;
  session.running = {{61, kInstalled}};
  EXPECT_EQ(setup::Perform(*setup::ParseRequest({"keep-run-key"}), session, note), setup::kDone);
  EXPECT_EQ(session.runKeysKept, 1);
  EXPECT_TRUE(session.ended.empty());
  EXPECT_TRUE(session.started.empty());
}

TEST(StartAgainAction, AFailedStartIsReportedAndNotTriedAgain) {
  TempFolder temp;
  const auto note = setup::NoteIn(temp.Root());
  RecordingSession session;
  session.running = {{51, kInstalled}};
  ASSERT_EQ(setup::Perform(Close(), session, note), setup::kDone);
  session.startWorks = false;  // no shell of this person in this session, for one
  EXPECT_EQ(setup::Perform(StartAgain(), session, note), setup::kNotDone);
  EXPECT_FALSE(std::filesystem::exists(note));
}

}  // namespace
