// The desktop notice's own rules, against a bus of fakes: one notification at a time, and
// at the end every wait bounded and no flush after it; each with the functions of the
// libsystemd of this machine and with those of the oldest one it needs. The real bus and
// server are the end-to-end cases' (tests/e2e/cases/posix-notify.sh).

#ifndef _WIN32

#include "platform/posix/shell/DesktopNotice.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeSdBus.h"

namespace {

using platform::posix::DesktopNotice;

std::vector<std::string> Methods(const FakeSdBus& bus) {
  std::vector<std::string> methods;
  for (const auto& call : bus.calls) methods.push_back(call.method);
  return methods;
}

struct Library {
  const char* name;
  platform::posix::SdBusLoader load;
};

class DesktopNoticeWith : public ::testing::TestWithParam<Library> {};

INSTANTIATE_TEST_SUITE_P(Libsystemd, DesktopNoticeWith,
                         ::testing::Values(Library{"238AndLater", &FakeSdBus::Load},
                                           Library{"237", &FakeSdBus::LoadAsOf237}),
                         [](const auto& info) { return std::string(info.param.name); });

// While one notification is open, whatever its stage (waiting for the server's
// capabilities, on its way, showing), another is neither sent nor kept: the open one keeps
// its close, and once it has closed the next one goes.
TEST_P(DesktopNoticeWith, ShowsOneNotificationAtATime) {
  int firstClosed = 0, laterClosed = 0;  // outlive the notice, whose end may call its close
  auto later = [&] { ++laterClosed; };
  FakeSdBus bus;
  DesktopNotice notice(GetParam().load);

  ASSERT_TRUE(notice.Show("Harbovale Scheduler", "First.", [&] { ++firstClosed; }));
  EXPECT_FALSE(notice.Show("Harbovale Scheduler", "While asking.", later));
  bus.ReplyCapabilities(0, {"body"});
  notice.Process();
  EXPECT_FALSE(notice.Show("Harbovale Scheduler", "While on its way.", later));
  bus.ReplyId(1, 7);
  notice.Process();
  EXPECT_FALSE(notice.Show("Harbovale Scheduler", "While showing.", later));
  EXPECT_EQ(Methods(bus), (std::vector<std::string>{"GetCapabilities", "Notify"}));
  EXPECT_EQ(bus.calls[1].body, "First.");

  bus.SignalClosed(7);
  notice.Process();
  EXPECT_EQ(firstClosed, 1);
  EXPECT_EQ(laterClosed, 0) << "refused ones are not kept";
  EXPECT_TRUE(notice.Show("Harbovale Scheduler", "Next.", later));
  EXPECT_EQ(bus.calls.size(), 3u);
  bus.ReplyError(2);  // spares the end its wait for an answer
}

// An error shown just before the process ends: the end waits for the server's answer, then
// for the bus to take the notification (a slow reader), each wait bounded by the end's
// deadline, and closes the connection only then.
TEST_P(DesktopNoticeWith, AtTheEndTheLastNotificationGoesOutBeforeTheClose) {
  FakeSdBus bus;
  {
    DesktopNotice notice(GetParam().load);
    ASSERT_TRUE(notice.Show("Harbovale Scheduler", "Failed.", [] {}));
    bus.stuck = true;
    bus.duringWait = [&] {
      if (bus.waits.size() == 1) bus.ReplyCapabilities(0, {});
      if (bus.waits.size() == 2) bus.stuck = false;
    };
    notice.Finish();
    EXPECT_EQ(Methods(bus), (std::vector<std::string>{"GetCapabilities", "Notify"}));
    EXPECT_EQ(bus.waits.size(), 2u);
    EXPECT_EQ(bus.unwrittenAtClose, 0u) << "closed before the bus took the notification";
    EXPECT_EQ(bus.closes, 1);
  }
  EXPECT_EQ(bus.closes, 1) << "closed once";
  EXPECT_EQ(bus.unrefs, 1);
  for (const std::uint64_t wait : bus.waits) EXPECT_LE(wait, 2'000'000u);
}

// A bus that never takes the last notification (its daemon stalled): the end gives it up at
// its deadline and closes the connection with the notification still queued. Waiting until
// the bus drains would use up the fake's patience.
TEST_P(DesktopNoticeWith, AtTheEndABusThatNeverDrainsIsGivenUpAtTheDeadline) {
  FakeSdBus bus;
  DesktopNotice notice(GetParam().load);
  ASSERT_TRUE(notice.Show("Harbovale Scheduler", "Failed.", [] {}));
  notice.Process();  // the bus takes the first call, and then nothing more
  bus.stuck = true;
  bus.waitsForReal = true;
  bus.ReplyCapabilities(0, {});
  notice.Process();
  ASSERT_EQ(Methods(bus), (std::vector<std::string>{"GetCapabilities", "Notify"}));
  notice.Finish();
  EXPECT_FALSE(bus.ranOutOfPatience) << "waited until the bus drained";
  EXPECT_EQ(bus.unwrittenAtClose, 1u);
  EXPECT_EQ(bus.closes, 1);
  std::uint64_t waited = 0;
  for (const std::uint64_t wait : bus.waits) waited += wait;
  EXPECT_LE(waited, 2'000'000u);
}

// The system's libsystemd seen as an older one: only its functions of the versions up to
// `newest` (the library tags each function with the version that brought it).
std::optional<platform::posix::SdBus> LoadAsOf(void* library, int newest) {
  return platform::posix::LoadSdBusFrom([=](const char* name) -> void* {
    for (int version = 209; version <= newest; ++version) {
      const std::string tag = "LIBSYSTEMD_" + std::to_string(version);
      if (void* function = dlvsym(library, name, tag.c_str())) return function;
    }
    return nullptr;
  });
}

// Notifications need nothing newer than libsystemd 237, and take the count of queued
// writes (238) where the library has it.
TEST(SdBusLoader, NeedsLibsystemd237AndTakesWhatCameLaterWhereItIs) {
  void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) GTEST_SKIP() << "no libsystemd.so.0 on this machine";
  EXPECT_FALSE(LoadAsOf(library, 236));
  const auto oldest = LoadAsOf(library, 237);
  ASSERT_TRUE(oldest);
  EXPECT_EQ(oldest->get_n_queued_write, nullptr);
  const auto current = platform::posix::LoadSdBus();
  ASSERT_TRUE(current);
  EXPECT_NE(current->get_n_queued_write, nullptr);
  dlclose(library);
}

}  // namespace

#endif
