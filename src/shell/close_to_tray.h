#pragma once
// Closing the window hides it; only an explicit quit ends the agent.
#include "desktop/app.h"
#include "desktop/window_event.h"

namespace brelvik::shell {

// The window-event handler: a close request is cancelled and the window hidden, unless the quit
// flag is set.
void on_window_event(desktop::App& app, desktop::Window& window, desktop::WindowEvent& event);
// Body of exit_desktop_app: sets the quit flag, then asks the application to exit with 0.
void exit_desktop_app(desktop::App& app);

}  // namespace brelvik::shell
