#pragma once
// The JSON replies of the native commands: compact, keys in declaration order, absent texts null.
#include <span>
#include <string>

#include "bridge/records.h"

namespace brelvik::bridge {

std::string write_print_result(const PrintResult& result);
std::string write_scale_reading(const ScaleReading& reading);
std::string write_server_health(const ServerHealth& health);
std::string write_hardware_info(const DesktopHardwareInfo& info);

// Appends one entry object to the list_serial_ports reply being built.
void write_com_port_entry(std::string& out, const ComPortEntry& entry);

// The list replies: "[", the elements separated by ",", "]".
std::string write_com_port_list(std::span<const ComPortEntry> entries);
std::string write_text_list(std::span<const std::string> texts);
void append_text_list(std::string& out, std::span<const std::string> texts);

// The boolean reply, "true" or "false".
std::string write_bool(bool value);

}  // namespace brelvik::bridge
