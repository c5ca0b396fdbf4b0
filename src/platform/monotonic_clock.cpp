#include "platform/monotonic_clock.h"

namespace brelvik::platform {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const MonotonicClock& system_monotonic_clock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace brelvik::platform
