#pragma once
// The framework's own module commands ("plugin:MODULE|COMMAND") that the page API reaches.
#include <string_view>
#include <vector>

#include "desktop/invoke.h"

namespace brelvik::desktop::gtk {

class GtkApp;
class GtkAppWindow;

// Answers the call and gives true, or gives false when the layer offers no such command.
bool handle_module_command(GtkApp& app, GtkAppWindow& caller, std::string_view key,
                           const InvokeArgs& args, const ReplyChannel& reply);

// Every key that handle_module_command answers, for the documentation and its test.
std::vector<std::string_view> offered_module_commands();

}  // namespace brelvik::desktop::gtk
