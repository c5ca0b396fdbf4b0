#include "bridge/result_writers.h"

#include "json/json_text.h"

namespace brelvik::bridge {

using json::append_json_bool;
using json::append_json_double;
using json::append_json_optional_string;
using json::append_json_string;
using json::append_json_uint;

std::string write_print_result(const PrintResult& result) {
  std::string out;
  out.reserve(64 + result.mode.size() + result.detail.size());
  out += "{\"ok\":";
  append_json_bool(out, result.ok);
  out += ",\"bytesSent\":";
  append_json_uint(out, result.bytes_sent);
  out += ",\"mode\":";
  append_json_string(out, result.mode);
  out += ",\"detail\":";
  append_json_string(out, result.detail);
  out += '}';
  return out;
}

std::string write_scale_reading(const ScaleReading& reading) {
  std::string out;
  out.reserve(96 + reading.raw.size());
  out += "{\"ok\":";
  append_json_bool(out, reading.ok);
  out += ",\"weightKg\":";
  append_json_double(out, reading.weight_kg);
  out += ",\"unit\":";
  append_json_string(out, reading.unit);
  out += ",\"stable\":";
  append_json_bool(out, reading.stable);
  out += ",\"raw\":";
  append_json_string(out, reading.raw);
  out += ",\"error\":";
  append_json_optional_string(out, reading.error);
  out += '}';
  return out;
}

std::string write_server_health(const ServerHealth& health) {
  std::string out;
  out.reserve(80 + health.host.size());
  out += "{\"ok\":";
  append_json_bool(out, health.ok);
  out += ",\"host\":";
  append_json_string(out, health.host);
  out += ",\"port\":";
  append_json_uint(out, health.port);
  out += ",\"latencyMs\":";
  append_json_uint(out, health.latency_ms);
  out += ",\"error\":";
  append_json_optional_string(out, health.error);
  out += '}';
  return out;
}

std::string write_hardware_info(const DesktopHardwareInfo& info) {
  std::string out;
  out.reserve(256);
  out += "{\"os\":";
  append_json_string(out, info.os);
  out += ",\"arch\":";
  append_json_string(out, info.arch);
  out += ",\"version\":";
  append_json_string(out, info.version);
  out += ",\"capabilities\":";
  append_text_list(out, info.capabilities);
  out += '}';
  return out;
}

void write_com_port_entry(std::string& out, const ComPortEntry& entry) {
  out += "{\"name\":";
  append_json_string(out, entry.name);
  out += ",\"portType\":";
  append_json_string(out, entry.port_type);
  out += ",\"manufacturer\":";
  append_json_optional_string(out, entry.manufacturer);
  out += ",\"product\":";
  append_json_optional_string(out, entry.product);
  out += '}';
}

std::string write_com_port_list(std::span<const ComPortEntry> entries) {
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    write_com_port_entry(out, entries[i]);
  }
  out += ']';
  return out;
}

void append_text_list(std::string& out, std::span<const std::string> texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    append_json_string(out, texts[i]);
  }
  out += ']';
}

std::string write_text_list(std::span<const std::string> texts) {
  std::string out;
  append_text_list(out, texts);
  return out;
}

std::string write_bool(bool value) { return value ? "true" : "false"; }

}  // namespace brelvik::bridge
