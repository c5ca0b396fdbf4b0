#pragma once
// The application's command handler: name -> table entry -> arguments -> body -> JSON reply.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/command_table.h"
#include "desktop/invoke.h"

namespace brelvik::bridge {

// Handles one call. True: the name is one of the twelve and the call has been answered (or, for
// check_server_health, will be answered once by its task). False: the name is not in the table,
// or its body is not built into this program; the call was left unanswered for the framework
// to reject.
bool invoke_dispatch(const CommandBodies& bodies, desktop::InvokeCall call);

// The handler as the framework keeps it: owns the bodies for the application's lifetime.
std::function<bool(desktop::InvokeCall)> make_command_handler(CommandBodies bodies);

// The refusal when a command needs the calling window and the web view has none of its own.
inline constexpr std::string_view kNotAWebviewWindowText =
    "the calling web view is not a single web-view window";

}  // namespace brelvik::bridge
