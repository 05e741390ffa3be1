#include "platform/AppShell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "fakes/ErrorMessage.h"
#include "foundation/Exception.h"
#include "platform/TestSupport.h"

namespace {

#ifndef _WIN32
// A session bus address where no bus listens.
constexpr const char* kNoBus = "unix:path=/nonexistent/harbovale-test-bus";
#endif

class AppShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    // Under Wine a window needs an X display (Xvfb will do); without one there is nothing
    // to test here.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display: run under Xvfb";
#endif
    shell_ = platform::CreateAppShell();
  }

  std::unique_ptr<platform::AppShell> shell_;
};

TEST_F(AppShellTest, CloseFromATickEndsRunWithZeroAfterThatTickHasFinished) {
  int ticks = 0;
  bool finishedClosingTick = false;
  auto timer = shell_->StartTimer(10, [&] {
    if (++ticks < 3) return;
    shell_->CloseMainForm();
    finishedClosingTick = true;
  });
  EXPECT_EQ(shell_->Run(), 0);
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(finishedClosingTick);
}

// Each timer gets its ticks beside the other (a timer starved by the other would leave the
// loop to end at the bound instead), and the tick that closes is the last one dispatched: no
// tick of either timer follows it.
TEST_F(AppShellTest, TwoTimersBothTickAndNoTickFollowsTheOneThatCloses) {
  int fast = 0, slow = 0;
  int fastAtClose = -1, slowAtClose = -1;
  auto tick = [&](int& count) {
    ++count;
    const bool enough = (fast >= 5 && slow >= 3) || fast + slow >= 200;
    if (!enough || fastAtClose >= 0) return;
    fastAtClose = fast;
    slowAtClose = slow;
    shell_->CloseMainForm();
  };
  auto a = shell_->StartTimer(10, [&] { tick(fast); });
  auto b = shell_->StartTimer(25, [&] { tick(slow); });
  EXPECT_EQ(shell_->Run(), 0);
  EXPECT_GE(fast, 5);
  EXPECT_GE(slow, 3);
  EXPECT_EQ(fast, fastAtClose);
  EXPECT_EQ(slow, slowAtClose);
}

TEST_F(AppShellTest, ATimerDestroyedInsideItsOwnTickTicksNoMore) {
  int stoppedTicks = 0, otherTicks = 0;
  std::unique_ptr<platform::Timer> stopped;
  stopped = shell_->StartTimer(10, [&] {
    ++stoppedTicks;
    stopped.reset();
  });
  auto other = shell_->StartTimer(10, [&] {
    if (++otherTicks == 5) shell_->CloseMainForm();
  });
  EXPECT_EQ(shell_->Run(), 0);
  EXPECT_EQ(stoppedTicks, 1);
}

TEST_F(AppShellTest, AnErrorEscapingATickEndsRunWithThatError) {
  auto timer =
      shell_->StartTimer(10, [] { throw EStringListError("List index out of bounds (22)"); });
  EXPECT_EQ(MessageOf([&] { shell_->Run(); }), "List index out of bounds (22)");
}

TEST_F(AppShellTest, KeepsItsTitle) {
  shell_->SetTitle("Harbovale Scheduler");
  EXPECT_EQ(shell_->Title(), "Harbovale Scheduler");
}

#ifndef _WIN32

TEST_F(AppShellTest, TerminationSignalsEndRunWithZeroBeforeAnotherTick) {
  for (const int signal : {SIGTERM, SIGINT}) {
    int ticks = 0;
    auto timer = shell_->StartTimer(10, [&] {
      ++ticks;
      std::raise(signal);  // blocked: it waits for the loop
    });
    EXPECT_EQ(shell_->Run(), 0) << signal;
    EXPECT_EQ(ticks, 1) << signal;
  }
}

TEST_F(AppShellTest, HangupCallsTheSettingsChangeHandlerAndTheLoopGoesOn) {
  int changes = 0, ticks = 0;
  shell_->OnSettingsChange([&] { ++changes; });
  auto timer = shell_->StartTimer(10, [&] {
    if (++ticks == 1) std::raise(SIGHUP);
    if (ticks == 3) shell_->CloseMainForm();
  });
  EXPECT_EQ(shell_->Run(), 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ticks, 3);
}

TEST_F(AppShellTest, WithoutABusTheErrorBoxIsOneLineOnStandardErrorAndClosesAtOnce) {
  testsupport::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", kNoBus);
  shell_->SetTitle("Harbovale Scheduler");
  bool closed = false;
  ::testing::internal::CaptureStderr();
  shell_->ShowErrorBox("Failed to set data for 'Harbovale Scheduler'.", [&] { closed = true; });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Harbovale Scheduler: Failed to set data for 'Harbovale Scheduler'.\n");
  EXPECT_TRUE(closed);
}

// Without a bus the line is the box, and it closes at once: an error that comes back on
// every tick is written again only after a tick without an error, a new text at once.
TEST_F(AppShellTest, WithoutABusARepeatedErrorIsWrittenOnceUntilATickWithoutAnError) {
  testsupport::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", kNoBus);
  shell_->SetTitle("Harbovale Scheduler");
  const std::vector<std::vector<std::string>> errorsOfTicks = {
      {"A.", "A."}, {"A."}, {"B."}, {"B."}, {}, {"B."}, {"A."}};
  std::size_t tick = 0;
  int closes = 0;
  ::testing::internal::CaptureStderr();
  auto timer = shell_->StartTimer(10, [&] {
    for (const std::string& text : errorsOfTicks[tick]) shell_->ShowErrorBox(text, [&] { ++closes; });
    if (++tick == errorsOfTicks.size()) shell_->CloseMainForm();
  });
  shell_->Run();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Harbovale Scheduler: A.\nHarbovale Scheduler: B.\nHarbovale Scheduler: B.\n"
            "Harbovale Scheduler: A.\n");
  EXPECT_EQ(closes, 7);  // every error shown closed at once
}

// Standard error on a pipe whose reader has gone, for the life of the object.
class StandardErrorReaderGone {
 public:
  StandardErrorReaderGone() {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    close(ends[0]);
    saved_ = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
  }
  ~StandardErrorReaderGone() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StandardErrorReaderGone(const StandardErrorReaderGone&) = delete;
  StandardErrorReaderGone& operator=(const StandardErrorReaderGone&) = delete;

 private:
  int saved_ = -1;
};

// A line nobody reads fails as a write: the process lives on (SIGPIPE at its default would
// end it here), the box closes at once as any line does, and the bound does not count the
// line, so the same error is written when standard error can take it again.
TEST_F(AppShellTest, ALineThatNobodyReadsEndsNothingAndIsWrittenWhenItCanBe) {
  testsupport::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", kNoBus);
  shell_.reset();
  std::signal(SIGPIPE, SIG_DFL);  // as a shell starts a program, whatever started this test
  shell_ = platform::CreateAppShell();
  shell_->SetTitle("Harbovale Scheduler");
  int closes = 0;
  {
    const StandardErrorReaderGone gone;
    shell_->ShowErrorBox("A.", [&] { ++closes; });
  }
  EXPECT_EQ(closes, 1);
  ::testing::internal::CaptureStderr();
  shell_->ShowErrorBox("A.", [&] { ++closes; });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Harbovale Scheduler: A.\n");
  EXPECT_EQ(closes, 2);
}

// Standard error on a full pipe whose reader is there but never reads (a log reader that
// stalled), for the life of the object. Should a write still wait after five seconds, the
// reader reads after all and says so (Rescued): the test then fails instead of hanging.
// With `room`, the reader has taken that much of the full pipe: a longer line is cut short.
class StandardErrorStalled {
 public:
  explicit StandardErrorStalled(std::size_t room = 0) {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const std::string page(4096, 'x');
    while (write(ends[1], page.data(), page.size()) > 0) {
    }
    while (write(ends[1], "x", 1) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);  // blocking, as a program's standard error is
    reader_ = ends[0];
    std::string taken(room, '\0');
    if (room > 0 && read(reader_, taken.data(), room) != static_cast<ssize_t>(room))
      throw std::runtime_error("read failed");
    saved_ = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    // The reader's thread takes none of the signals meant for the program's thread.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    rescuer_ = std::thread([this] { RescueAfterFiveSeconds(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  ~StandardErrorStalled() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    rescuer_.join();
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(reader_);
  }
  StandardErrorStalled(const StandardErrorStalled&) = delete;
  StandardErrorStalled& operator=(const StandardErrorStalled&) = delete;

  bool Rescued() const { return rescued_; }

  // What the pipe holds now, taken out of it.
  std::string Drain() {
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = read(reader_, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    return bytes;
  }

 private:
  void RescueAfterFiveSeconds() {
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, std::chrono::seconds(5), [&] { return done_; })) return;
    rescued_ = true;
    char buffer[4096];
    while (!ended_.wait_for(lock, std::chrono::milliseconds(10), [&] { return done_; }))
      while (read(reader_, buffer, sizeof buffer) > 0) {
      }
  }

  int reader_ = -1, saved_ = -1;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::atomic<bool> rescued_ = false;
  std::thread rescuer_;
};

// A line that standard error does not take within a moment is dropped, and holds up nothing:
// the loop goes on ticking, a SIGTERM that came meanwhile ends it with 0, and the line does
// not count as written, so the same error is written once standard error takes lines again.
TEST_F(AppShellTest, ALineStandardErrorDoesNotTakeHoldsTheLoopAMomentOnly) {
  testsupport::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", kNoBus);
  for (const bool terminate : {false, true}) {
    shell_.reset();
    shell_ = platform::CreateAppShell();
    shell_->SetTitle("Harbovale Scheduler");
    int ticks = 0, closes = 0;
    {
      const StandardErrorStalled stalled;
      auto timer = shell_->StartTimer(10, [&] {
        if (++ticks == 1 && terminate) std::raise(SIGTERM);  // blocked: it waits for the loop
        shell_->ShowErrorBox("A.", [&] { ++closes; });
        if (ticks == 3) shell_->CloseMainForm();
      });
      EXPECT_EQ(shell_->Run(), 0) << terminate;
      EXPECT_FALSE(stalled.Rescued()) << "a write waited until standard error was read";
      EXPECT_EQ(ticks, terminate ? 1 : 3);
      EXPECT_EQ(closes, ticks) << "every box closed at once";
    }
    ::testing::internal::CaptureStderr();
    shell_->ShowErrorBox("A.", [] {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Harbovale Scheduler: A.\n") << terminate;
  }
}

// How long a line that standard error does not take holds the program: the bound itself.
TEST_F(AppShellTest, ALineStandardErrorDoesNotTakeIsGivenUpAfterAbout200Milliseconds) {
  testsupport::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", kNoBus);
  shell_->SetTitle("Harbovale Scheduler");
  const StandardErrorStalled stalled;
  const auto start = std::chrono::steady_clock::now();
  shell_->ShowErrorBox("A.", [] {});
  const auto held = std::chrono::steady_clock::now() - start;
  EXPECT_GE(held, std::chrono::milliseconds(200));
  EXPECT_LT(held, std::chrono::milliseconds(700)) << "a loaded machine may add some, not more";
  EXPECT_FALSE(stalled.Rescued());
}

// The bounded write borrows SIGALRM and the process's interval timer: afterwards the signal's
// action, the signal mask and the timer are as they were (the timer less the time spent), and
// a timer of the program's that came due meanwhile fires at once, to the program's own action.
std::atomic<int> programAlarms = 0;
void CountProgramAlarm(int) { ++programAlarms; }

TEST_F(AppShellTest, TheBoundedWriteLeavesSignalActionMaskAndIntervalTimerAsTheyWere) {
  using namespace std::chrono_literals;
  testsupport::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", kNoBus);
  struct Case {
    const char* label;
    bool alarmBlocked;
    std::chrono::microseconds timerLeft;
  };
  const Case cases[] = {{"SIGALRM blocked, timer due later", true, 100s},
                        {"SIGALRM open, timer due later", false, 100s},
                        {"SIGALRM open, timer due during the write", false, 50ms}};
  for (const Case& c : cases) {
    programAlarms = 0;
    struct sigaction program {};
    struct sigaction saved {};
    program.sa_handler = &CountProgramAlarm;
    program.sa_flags = SA_RESTART;
    sigemptyset(&program.sa_mask);
    sigaddset(&program.sa_mask, SIGUSR2);
    ASSERT_EQ(sigaction(SIGALRM, &program, &saved), 0);
    sigset_t mask, savedMask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGUSR1);
    if (c.alarmBlocked) sigaddset(&mask, SIGALRM);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &mask, &savedMask), 0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(c.timerLeft);
    const itimerval timer{{50, 0},
                          {static_cast<time_t>(seconds.count()),
                           static_cast<suseconds_t>((c.timerLeft - seconds).count())}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
    {
      const StandardErrorStalled stalled;
      shell_->ShowErrorBox("A.", [] {});
    }
    itimerval after{};
    getitimer(ITIMER_REAL, &after);
    struct sigaction now {};
    sigaction(SIGALRM, nullptr, &now);
    sigset_t maskNow;
    sigprocmask(SIG_BLOCK, nullptr, &maskNow);
    if (c.timerLeft < 200ms) {
      // Due while the line waited: it fires now (unless already), and starts its interval.
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (programAlarms == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
      EXPECT_EQ(programAlarms, 1) << c.label;
      getitimer(ITIMER_REAL, &after);
      EXPECT_GT(after.it_value.tv_sec, 40) << c.label;
    } else {
      EXPECT_EQ(programAlarms, 0) << c.label;
      EXPECT_EQ(after.it_value.tv_sec, 99) << c.label << ": about 0.2 s less than 100 s";
    }
    EXPECT_EQ(after.it_interval.tv_sec, 50) << c.label;
    EXPECT_EQ(after.it_interval.tv_usec, 0) << c.label;
    EXPECT_EQ(now.sa_handler, &CountProgramAlarm) << c.label;
    EXPECT_EQ(now.sa_flags & SA_RESTART, SA_RESTART) << c.label;
    EXPECT_TRUE(sigismember(&now.sa_mask, SIGUSR2)) << c.label;
    EXPECT_EQ(sigismember(&maskNow, SIGALRM) == 1, c.alarmBlocked) << c.label;
    EXPECT_TRUE(sigismember(&maskNow, SIGUSR1)) << c.label;

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigprocmask(SIG_SETMASK, &savedMask, nullptr);
    sigaction(SIGALRM, &saved, nullptr);
  }
}

// A line that standard error took only part of is ended with a line break before the next
// line, so that the two never run together; the line after that needs none.
TEST_F(AppShellTest, ALineCutShortIsEndedBeforeTheNextOne) {
  testsupport::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", kNoBus);
  shell_->SetTitle("Harbovale Scheduler");
  const std::string longText(6000, 'A');  // longer than the room the reader made
  StandardErrorStalled stalled(4096);
  shell_->ShowErrorBox(longText, [] {});
  const std::string before = stalled.Drain();
  const auto cut = before.find("Harbovale Scheduler: AAAA");
  ASSERT_NE(cut, std::string::npos) << "the line was not begun";
  EXPECT_LT(before.size() - cut, longText.size()) << "the line was not cut short";
  ASSERT_NE(before.back(), '\n');
  shell_->ShowErrorBox("B.", [] {});
  shell_->ShowErrorBox("C.", [] {});
  EXPECT_EQ(stalled.Drain(), "\nHarbovale Scheduler: B.\nHarbovale Scheduler: C.\n");
  EXPECT_FALSE(stalled.Rescued());
}

#endif

}  // namespace
