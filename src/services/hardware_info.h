#pragma once
// The fixed description of this agent: its system, processor, version and the features built in.
#include "bridge/records.h"

namespace brelvik::services {

// Nothing is probed: every call gives the same record.
DesktopHardwareInfo get_desktop_hardware_info();

}  // namespace brelvik::services
