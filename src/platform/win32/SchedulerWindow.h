#pragma once
// The class of the scheduler's hidden top-level window. The scheduler registers it; its
// installer's custom action finds the running scheduler by it, to end it as at log-off.

namespace platform {

inline constexpr const char* kSchedulerWindowClass = "HarbovaleSchedulerHiddenWindow";

}  // namespace platform
