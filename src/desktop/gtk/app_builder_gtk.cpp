/*
 * Moves the builder and launch spec into a GtkApp that lives until the run ends.
 */
#include "desktop/app_builder.h"
#include "desktop/gtk/gtk_app.h"

namespace brelvik::desktop {

std::expected<int, RunError> AppBuilder::run(LaunchSpec spec, int argc, char** argv) && {
  gtk::GtkApp app(std::move(*this), std::move(spec));
  return app.run(argc, argv);
}

}  // namespace brelvik::desktop
