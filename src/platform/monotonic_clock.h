#pragma once
// A clock that only moves forward, for time windows that must not jump with the wall clock.
#include <chrono>

namespace brelvik::platform {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual std::chrono::steady_clock::time_point now() const = 0;
};

// std::chrono::steady_clock (CLOCK_MONOTONIC on Linux, QueryPerformanceCounter on Windows).
const MonotonicClock& system_monotonic_clock();

}  // namespace brelvik::platform
