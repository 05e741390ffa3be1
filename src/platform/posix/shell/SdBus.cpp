#include "platform/posix/shell/SdBus.h"

#include <dlfcn.h>

#include <type_traits>

namespace platform::posix {

std::optional<SdBus> LoadSdBusFrom(const SdBusSymbol& find) {
  SdBus bus{};
  const auto found = [&](const char* name, auto& function) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(find(name));
    return function != nullptr;
  };
  const bool required =
      found("sd_bus_open_user", bus.open_user) && found("sd_bus_close", bus.close) &&
      found("sd_bus_unref", bus.unref) && found("sd_bus_get_fd", bus.get_fd) &&
      found("sd_bus_get_events", bus.get_events) &&
      found("sd_bus_get_timeout", bus.get_timeout) && found("sd_bus_process", bus.process) &&
      found("sd_bus_wait", bus.wait) && found("sd_bus_add_match_async", bus.add_match_async) &&
      found("sd_bus_message_new_method_call", bus.message_new_method_call) &&
      found("sd_bus_message_append", bus.message_append) &&
      found("sd_bus_message_unref", bus.message_unref) &&
      found("sd_bus_message_get_error", bus.message_get_error) &&
      found("sd_bus_message_read", bus.message_read) &&
      found("sd_bus_message_enter_container", bus.message_enter_container) &&
      found("sd_bus_message_get_cookie", bus.message_get_cookie) &&
      found("sd_bus_message_get_reply_cookie", bus.message_get_reply_cookie) &&
      found("sd_bus_call_async", bus.call_async);
  if (!required) return std::nullopt;
  found("sd_bus_get_n_queued_write", bus.get_n_queued_write);
  return bus;
}

std::optional<SdBus> LoadSdBus() {
  void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  auto bus = LoadSdBusFrom([library](const char* name) { return dlsym(library, name); });
  if (!bus) dlclose(library);
  return bus;
}

}  // namespace platform::posix
