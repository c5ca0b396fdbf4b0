#pragma once
// A broken property ends the run with an abort, which libFuzzer reports with the input.
#include <cstdlib>

namespace brelvik::fuzz {

inline void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace brelvik::fuzz
