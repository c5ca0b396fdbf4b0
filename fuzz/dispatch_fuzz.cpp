// Arbitrary bytes as the arguments of every command name, through the same road a page's call
// takes: the argument parser, then the dispatch with bodies that only record. Checked: nothing
// crashes or throws out, a handled call is answered exactly once with valid JSON (a rejection
// always a string), a body runs only when its arguments were taken, and the argument parser
// agrees with nlohmann's on what is JSON and on its value, numbers beyond the 64-bit integers and
// the doubles aside.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/invoke_dispatch.h"
#include "desktop/app.h"
#include "desktop/invoke_args_parser.h"
#include "fixtures/inert_desktop.h"
#include "fuzz_check.h"
#include "json/json_parser.h"

namespace {

using namespace brelvik;
using fuzz::check;
using nlohmann::json;
using test::InertApp;
using test::InertWindow;

int g_body_runs = 0;

bridge::CommandBodies recording_bodies() {
  using bridge::CommandResult;
  bridge::CommandBodies b;
  // Echo what was read, so the writers see the page's texts too.
  b.print_escpos_silent = [](PrintEscPosRequest r) -> CommandResult<PrintResult> {
    ++g_body_runs;
    return PrintResult{.ok = true,
                       .bytes_sent = r.copies.value_or(1),
                       .mode = r.mode,
                       .detail = r.text.value_or("")};
  };
  b.open_cash_drawer = [](CashDrawerRequest r) -> CommandResult<PrintResult> {
    ++g_body_runs;
    if (r.printer_name) return std::unexpected(*r.printer_name);
    return PrintResult{.ok = true, .bytes_sent = 5, .mode = r.mode, .detail = ""};
  };
  b.read_scale_weight = [](ReadScaleRequest r) -> CommandResult<ScaleReading> {
    ++g_body_runs;
    return ScaleReading{.ok = true,
                        .weight_kg = r.baud_rate.value_or(0) / 7.0,
                        .unit = "kg",
                        .stable = true,
                        .raw = r.port,
                        .error = r.protocol};
  };
  b.list_serial_ports = []() -> CommandResult<std::vector<ComPortEntry>> {
    ++g_body_runs;
    return std::vector<ComPortEntry>{{.name = "/dev/ttyS0", .port_type = "Serial"}};
  };
  b.list_system_printers = []() -> CommandResult<std::vector<std::string>> {
    ++g_body_runs;
    return std::vector<std::string>{"a", "b"};
  };
  b.get_desktop_hardware_info = [] {
    ++g_body_runs;
    return DesktopHardwareInfo{.os = "linux", .arch = "x86_64", .version = "2.0.0"};
  };
  b.check_server_health = [](std::string url, desktop::AsyncRuntime&,
                             std::function<void(CommandResult<ServerHealth>)> done) {
    ++g_body_runs;
    if (url.empty()) return done(std::unexpected("URL vacía"));
    done(ServerHealth{.ok = true, .host = url, .port = 443, .latency_ms = 1});
  };
  b.get_autostart_enabled = [](desktop::App&) -> CommandResult<bool> {
    ++g_body_runs;
    return true;
  };
  b.set_autostart_enabled = [](desktop::App&, bool on) -> CommandResult<bool> {
    ++g_body_runs;
    return on;
  };
  b.toggle_fullscreen = [](desktop::Window&) -> CommandResult<bool> {
    ++g_body_runs;
    return true;
  };
  b.hide_to_tray = [](desktop::Window&) -> CommandResult<bool> {
    ++g_body_runs;
    return true;
  };
  b.exit_desktop_app = [](desktop::App&) { ++g_body_runs; };
  return b;
}

constexpr std::string_view kNames[] = {
    "print_escpos_silent",   "open_cash_drawer",
    "read_scale_weight",     "list_serial_ports",
    "list_system_printers",  "get_desktop_hardware_info",
    "check_server_health",   "get_autostart_enabled",
    "set_autostart_enabled", "toggle_fullscreen",
    "hide_to_tray",          "exit_desktop_app",
    "Print_escpos_silent",   "",
};

bool starts_with_bom(std::string_view s) { return s.starts_with("\xEF\xBB\xBF"); }

// nlohmann refuses a number beyond the range of a double, which ours reads as an infinity
// (and a later member of the same key may have replaced it).
bool nlohmann_refuses_for_overflow(std::string_view text) {
  try {
    const json value = json::parse(text.begin(), text.end());
    return value.is_discarded();
  } catch (const json::out_of_range& e) {
    return e.id == 406;
  } catch (const json::exception&) {
  }
  return false;
}

// Both readers must agree on what is JSON text and on the value it holds.
void compare_with_nlohmann(std::string_view text,
                           const std::expected<desktop::InvokeArgs, std::string>& ours) {
  // nlohmann skips a byte-order mark and stops at a NUL byte as if the text ended there; ours
  // refuses both, as JSON says.
  if (starts_with_bom(text) || text.find('\0') != std::string_view::npos) return;
  const json theirs = json::parse(text.begin(), text.end(), nullptr, false);
  if (ours) {
    if (theirs.is_discarded()) {
      check(nlohmann_refuses_for_overflow(text));
      return;
    }
    // Ours keeps integers beyond 64 bits as their text; as doubles the values must be equal.
    json value = std::get<json>(*ours);
    brelvik::json::oversized_integers_to_doubles(value);
    check(value == theirs);
  } else if (ours.error().find("nested deeper") == std::string::npos) {
    check(theirs.is_discarded());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bridge::CommandBodies bodies = recording_bodies();
  if (size == 0) return 0;
  const std::string_view name = kNames[(data[0] & 0x7F) % std::size(kNames)];
  const bool bytes_payload = (data[0] & 0x80) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  desktop::InvokeArgs args;
  if (bytes_payload) {
    args = std::vector<std::uint8_t>(data + 1, data + size);
  } else {
    auto parsed = desktop::parse_invoke_args(name, text);
    compare_with_nlohmann(text, parsed);
    if (!parsed) {
      check(!parsed.error().empty());
      return 0;
    }
    args = std::move(*parsed);
  }

  InertApp app;
  InertWindow window;
  int answers = 0;
  bool ok = false;
  std::string reply;
  desktop::InvokeCall call;
  call.command = std::string(name);
  call.args = std::move(args);
  call.window = &window;
  call.app = &app;
  call.reply = desktop::ReplyChannel([&](bool k, std::string json_text) {
    ++answers;
    ok = k;
    reply = std::move(json_text);
  });

  g_body_runs = 0;
  const bool handled = bridge::invoke_dispatch(bodies, std::move(call));
  while (!app.runtime.tasks.empty()) {
    auto task = std::move(app.runtime.tasks.front());
    app.runtime.tasks.pop_front();
    task();
  }
  if (!handled) {
    check(answers == 0 && g_body_runs == 0);
    return 0;
  }
  check(answers == 1);
  check(g_body_runs <= 1);
  const nlohmann::json value = nlohmann::json::parse(reply, nullptr, false);
  check(!value.is_discarded());
  if (!ok) check(value.is_string());
  return 0;
}
