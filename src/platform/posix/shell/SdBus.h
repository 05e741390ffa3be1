#pragma once
// The few functions of sd-bus (libsystemd) that the desktop notification uses, loaded when
// the first error is shown rather than linked: mapping the library and the ones it needs at
// start would cost the idle scheduler about 0.8 MB of resident memory for an error that may
// never come.
//
// Every required function is in libsystemd 237 (sd_bus_add_match_async is the newest of
// them), so that the oldest desktop distributions still supported get their notifications:
// RHEL and AlmaLinux 8 ship 239, Ubuntu 18.04 237. What came later is optional: null where
// the library is older, and the caller takes an older way then.

#include <systemd/sd-bus.h>

#include <functional>
#include <optional>

namespace platform::posix {

struct SdBus {
  // libsystemd 221, sd-bus's first public release, unless marked.
  decltype(&::sd_bus_open_user) open_user;
  decltype(&::sd_bus_close) close;
  decltype(&::sd_bus_unref) unref;
  decltype(&::sd_bus_get_fd) get_fd;
  decltype(&::sd_bus_get_events) get_events;
  decltype(&::sd_bus_get_timeout) get_timeout;
  decltype(&::sd_bus_process) process;
  decltype(&::sd_bus_wait) wait;
  decltype(&::sd_bus_add_match_async) add_match_async;  // 237
  decltype(&::sd_bus_message_new_method_call) message_new_method_call;
  decltype(&::sd_bus_message_append) message_append;
  decltype(&::sd_bus_message_unref) message_unref;
  decltype(&::sd_bus_message_get_error) message_get_error;
  decltype(&::sd_bus_message_read) message_read;
  decltype(&::sd_bus_message_enter_container) message_enter_container;
  decltype(&::sd_bus_message_get_cookie) message_get_cookie;
  decltype(&::sd_bus_message_get_reply_cookie) message_get_reply_cookie;
  decltype(&::sd_bus_call_async) call_async;

  // Optional.
  decltype(&::sd_bus_get_n_queued_write) get_n_queued_write;  // 238
};

// Finds a function of the library by its name; null when the library has none.
using SdBusSymbol = std::function<void*(const char* name)>;

// The table of the functions that `find` gives, or nothing when a required one is missing.
[[gnu::cold]] std::optional<SdBus> LoadSdBusFrom(const SdBusSymbol& find);

// The functions of the system's libsystemd.so.0, or nothing when it or a required one is
// missing. The library stays loaded for the life of the process.
[[gnu::cold]] std::optional<SdBus> LoadSdBus();

// Where the table comes from: LoadSdBus, or a test's table of fakes.
using SdBusLoader = std::optional<SdBus> (*)();

}  // namespace platform::posix
