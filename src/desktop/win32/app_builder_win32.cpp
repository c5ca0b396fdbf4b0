#include "desktop/app_builder.h"
#include "desktop/win32/win32_app.h"

namespace brelvik::desktop {

// The arguments a second start hands over are read from the process's wide command line.
std::expected<int, RunError> AppBuilder::run(LaunchSpec spec, int, char**) && {
  win32::Win32App app(std::move(*this), std::move(spec));
  return app.run();
}

}  // namespace brelvik::desktop
