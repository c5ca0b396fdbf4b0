#pragma once
#include "bridge/command_table.h"

namespace brelvik {
// The shipped bodies of the native commands, each backed by this system's real facilities.
bridge::CommandBodies make_command_bodies();
}  // namespace brelvik
