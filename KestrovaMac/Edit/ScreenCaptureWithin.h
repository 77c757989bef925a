#pragma once
// The portal's screenshot with a bound on the wait: a portal that takes the call but never answers
// it ends the wait with a word instead of leaving the tool waiting. The picture file the portal
// wrote is read and then removed.
#include "Edit/ScreenCapture.h"

#include <chrono>

namespace ScreenCapture {

// How long the person may take in the desktop's own dialog before the portal counts as silent.
inline constexpr std::chrono::milliseconds portalWait{std::chrono::minutes(3)};

// take() waits this long: portalWait.
QCoro::Task<Result> takeWithin(QDBusConnection bus, std::chrono::milliseconds wait);

} // namespace ScreenCapture
