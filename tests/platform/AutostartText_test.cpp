#include "platform/AutostartText.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
  const char* label;
  std::string path;
  std::string expected;
};

TEST(RunValueData, QuotesOnlyPathsWithSpaces) {
  const TextCase cases[] = {
      {"plain", "C:\\Apps\\Sched\\HarbovaleScheduler.exe",
       "C:\\Apps\\Sched\\HarbovaleScheduler.exe"},
      {"space", "C:\\Program Files\\Harbovale\\HarbovaleScheduler.exe",
       "\"C:\\Program Files\\Harbovale\\HarbovaleScheduler.exe\""},
      {"other characters", "C:\\A&B\\x(1)%.exe", "C:\\A&B\\x(1)%.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::RunValueData(c.path), c.expected) << c.label;
}

TEST(DesktopExecArgument, QuotesEscapesAndDoublesPercentByTheDesktopEntryRules) {
  // Expected texts are as they stand in the file: first the Exec quoting, then the string
  // escapes of the value (each backslash of the quoting is doubled again).
  const TextCase cases[] = {
      {"plain", "/usr/bin/harbovale-scheduler", "/usr/bin/harbovale-scheduler"},
      {"equals sign is not reserved", "/opt/a=b/x", "/opt/a=b/x"},
      {"space", "/opt/my apps/x", "\"/opt/my apps/x\""},
      {"single quote", "/opt/it's/x", "\"/opt/it's/x\""},
      {"dollar", "/opt/a$b/x", "\"/opt/a\\\\$b/x\""},
      {"backtick", "/opt/a`b/x", "\"/opt/a\\\\`b/x\""},
      {"double quote", "/opt/a\"b/x", "\"/opt/a\\\\\"b/x\""},
      {"backslash", "/opt/a\\b/x", "\"/opt/a\\\\\\\\b/x\""},
      {"percent unquoted", "/opt/100%/x", "/opt/100%%/x"},
      {"percent quoted", "/opt/50% off/x", "\"/opt/50%% off/x\""},
      {"newline", "/opt/a\nb/x", "\"/opt/a\\nb/x\""},
      {"tab", "/opt/a\tb/x", "\"/opt/a\\tb/x\""},
      {"shell characters", "/opt/a;b|c&d/x", "\"/opt/a;b|c&d/x\""},
      {"glob and home", "/opt/~x/*?", "\"/opt/~x/*?\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::DesktopExecArgument(c.path), c.expected) << c.label;
}

// Tried with GLib 2.74's `gio launch` and with systemd's autostart generator followed by
// systemd's own check of the unit it writes (`systemd-analyze verify`), on the entries written
// for every printable character, alone and after '%' or '\\', and for control characters:
// only these fail. GLib starts paths with control characters; systemd starts none.
TEST(DesktopStartTroubleOf, NamesTheCharactersAndTheReadersThatFail) {
  struct Case {
    const char* label;
    std::string path;
    std::string characters;
    bool glib, systemd;
  };
  const Case cases[] = {
      {"plain", "/opt/harbovale/harbovale-scheduler", "", false, false},
      {"what quoting and escapes carry", "/opt/my $`'\";&|*?~=apps/x", "", false, false},
      {"percent", "/opt/my 100% apps/x", "%", true, true},
      {"percent, unquoted and doubled", "/opt/a%%b/x", "%", true, true},
      {"backslash", "/opt/my \\apps/x", "\\", false, true},
      {"backslash before no escape letter", "/opt/a\\qb/x", "\\", false, true},
      {"carriage return, quoted", "/opt/a \rb/x", "\r", false, true},
      {"carriage return, unquoted", "/opt/a\rb/x", "\r", false, true},
      {"line break", "/opt/a\nb/x", "\n", false, true},
      {"tab", "/opt/a\tb/x", "\t", false, true},
      {"other control characters", "/opt/a\x1b\x7f\x1b_b/x", "\x1b\x7f", false, true},
      {"all, each once, in a fixed order", "/opt/\n\r\\b/100%/\r\n/x", "%\\\n\r", true, true},
  };
  for (const Case& c : cases) {
    const platform::DesktopStartTrouble trouble = platform::DesktopStartTroubleOf(c.path);
    EXPECT_EQ(trouble.characters, c.characters) << c.label;
    EXPECT_EQ(trouble.glib, c.glib) << c.label;
    EXPECT_EQ(trouble.systemd, c.systemd) << c.label;
  }
}

TEST(DesktopEntry, WholeEntryAndFileName) {
  EXPECT_EQ(platform::DesktopEntryText("Harbovale Scheduler", "/opt/my apps/harbovale-scheduler"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Harbovale Scheduler\n"
            "Exec=\"/opt/my apps/harbovale-scheduler\"\n"
            "TryExec=/opt/my apps/harbovale-scheduler\n");
  // TryExec is a plain string: no Exec quoting, no doubled '%', only the value escapes.
  EXPECT_EQ(platform::DesktopEntryText("Harbovale Scheduler", "/opt/100% \\a\nb/x"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Harbovale Scheduler\n"
            "Exec=\"/opt/100%% \\\\\\\\a\\nb/x\"\n"
            "TryExec=/opt/100% \\\\a\\nb/x\n");
  EXPECT_EQ(platform::DesktopEntryFileName("Harbovale Scheduler"), "harbovale-scheduler.desktop");
  EXPECT_EQ(platform::DesktopEntryFileName("A/../b.C"), "a----b-c.desktop");
}

}  // namespace
