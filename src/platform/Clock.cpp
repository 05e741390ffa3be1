// What every clock shares, whatever the platform.

#include "platform/Clock.h"

#include "foundation/CivilDays.h"
#include "platform/FileTime.h"

namespace platform {

std::int32_t Clock::BiasAt(const SystemTime&) const {
  const TimeZoneInfo zone = TimeZone();
  return zone.bias +
         (zone.resultCode == kTimeZoneIdDaylight ? zone.daylightBias : zone.standardBias);
}

std::uint64_t Clock::FileTimeNow() const {
  const SystemTime local = LocalTime();
  const std::int64_t days = civil::DayNumberFromCivil(local.year, local.month, local.day) -
                            civil::DayNumberFromCivil(1601, 1, 1);
  const std::int64_t milliseconds =
      ((days * 24 + local.hour) * 60 + local.minute + BiasAt(local)) * 60'000 +
      local.second * 1000 + local.milliseconds;
  return milliseconds < 0 ? 0 : static_cast<std::uint64_t>(milliseconds) * 10'000;
}

}  // namespace platform
