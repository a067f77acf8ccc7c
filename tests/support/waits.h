#pragma once

namespace testing {

// How long a test waits for a condition. A wait ends as soon as its condition holds, so
// only a failing run pays for the length; Qt's own 5 s default is overshot when the suite
// runs side by side on a busy machine.
inline constexpr int kWaitMs = 30000;

} // namespace testing
