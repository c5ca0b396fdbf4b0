#include "lib/run.h"

#include <cstdio>

namespace brelvik {

// The desktop shell is not wired yet: say so instead of pretending to run.
int run_entry(int, char**) {
  std::fputs("error al iniciar Brelvik Print\n", stderr);
  return 101;
}

}  // namespace brelvik
