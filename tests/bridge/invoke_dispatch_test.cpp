#include "bridge/invoke_dispatch.h"

#include <gtest/gtest.h>

#include <thread>

#include "bridge/command_names.h"
#include "desktop/app.h"
#include "fixtures/inert_desktop.h"
#include "json/json_text.h"

namespace brelvik::bridge {

using json::json_string;
namespace {

using desktop::InvokeArgs;
using desktop::InvokeCall;
using nlohmann::json;
using test::InertApp;
using test::InertWindow;

struct Reply {
  int count = 0;
  bool ok = false;
  std::string json;
};

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    bodies.print_escpos_silent = [this](PrintEscPosRequest r) -> CommandResult<PrintResult> {
      calls.push_back("print:" + r.mode);
      if (r.mode == "fail") return std::unexpected("No se pudo conectar a la impresora");
      return PrintResult{.ok = true, .bytes_sent = 42, .mode = r.mode, .detail = "Enviado"};
    };
    bodies.open_cash_drawer = [this](CashDrawerRequest r) -> CommandResult<PrintResult> {
      calls.push_back("drawer:" + r.mode);
      return PrintResult{.ok = true, .bytes_sent = 5, .mode = r.mode, .detail = "Cajón"};
    };
    bodies.read_scale_weight = [this](ReadScaleRequest r) -> CommandResult<ScaleReading> {
      calls.push_back("scale:" + r.port);
      return ScaleReading{.ok = true, .weight_kg = 1.5, .unit = "kg", .stable = true, .raw = "1.5"};
    };
    bodies.list_serial_ports = [this]() -> CommandResult<std::vector<ComPortEntry>> {
      calls.push_back("ports");
      return std::vector<ComPortEntry>{{.name = "/dev/ttyS0", .port_type = "Serial"}};
    };
    bodies.list_system_printers = [this]() -> CommandResult<std::vector<std::string>> {
      calls.push_back("printers");
      return std::vector<std::string>{};
    };
    bodies.get_desktop_hardware_info = [this] {
      calls.push_back("info");
      return DesktopHardwareInfo{.os = "linux", .arch = "x86_64", .version = "2.0.0"};
    };
    bodies.check_server_health = [this](std::string url, desktop::AsyncRuntime& runtime,
                                        std::function<void(CommandResult<ServerHealth>)> done) {
      calls.push_back(&runtime == &app.runtime ? "health:" + url : "health: wrong runtime");
      if (url == "ftp://x") return done(std::unexpected("Protocolo no permitido: ftp"));
      if (url == "later") {
        later = std::move(done);
        return;
      }
      done(ServerHealth{.ok = false,
                        .host = "127.0.0.1",
                        .port = 1,
                        .latency_ms = 3,
                        .error = "connection refused"});
    };
    bodies.get_autostart_enabled = [this](desktop::App& a) -> CommandResult<bool> {
      calls.push_back(&a == &app ? "autostart?" : "autostart? wrong app");
      return true;
    };
    bodies.set_autostart_enabled = [this](desktop::App&, bool on) -> CommandResult<bool> {
      calls.push_back(on ? "autostart:on" : "autostart:off");
      return on;
    };
    bodies.toggle_fullscreen = [this](desktop::Window& w) -> CommandResult<bool> {
      calls.push_back(&w == &window ? "fullscreen" : "fullscreen wrong window");
      return true;
    };
    bodies.hide_to_tray = [this](desktop::Window&) -> CommandResult<bool> {
      calls.push_back("hide");
      return true;
    };
    bodies.exit_desktop_app = [this](desktop::App& a) {
      calls.push_back("exit");
      a.exit(0);
    };
  }

  InvokeCall call(std::string command, InvokeArgs args) {
    InvokeCall c;
    c.command = std::move(command);
    c.args = std::move(args);
    c.window = &window;
    c.app = &app;
    c.reply = desktop::ReplyChannel([this](bool ok, std::string json) {
      ++reply.count;
      reply.ok = ok;
      reply.json = std::move(json);
    });
    return c;
  }
  InvokeCall call(std::string command, const char* args) {
    return call(std::move(command), InvokeArgs(json::parse(args)));
  }

  CommandBodies bodies;
  InertApp app;
  InertWindow window;
  std::vector<std::string> calls;
  Reply reply;
  // The completion of a check whose body answers after its task has ended.
  std::function<void(CommandResult<ServerHealth>)> later;
};

TEST(CommandNames, ExactMatchOnly) {
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    const auto id = static_cast<CommandId>(i);
    EXPECT_EQ(find_command(command_name(id)), id) << command_name(id);
  }
  for (std::string_view name :
       {"", "Print_escpos_silent", "print_escpos_silenT", "print_escpos_silent ",
        " print_escpos_silent", "print_escpos_silen", "print_escpos_silent_", "list_serial_ports_x",
        "abcdefghijklmnopqr", "get_desktop_hardware_info_and_more"}) {
    EXPECT_FALSE(find_command(name)) << name;
  }
}

TEST_F(Dispatch, PrintRoundTrip) {
  EXPECT_TRUE(invoke_dispatch(bodies, call("print_escpos_silent", R"({"req":{"mode":"tcp"}})")));
  EXPECT_EQ(calls, std::vector<std::string>{"print:tcp"});
  EXPECT_EQ(reply.count, 1);
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json, R"({"ok":true,"bytesSent":42,"mode":"tcp","detail":"Enviado"})");
}

TEST_F(Dispatch, BodyMessageReachesThePageAsAJsonString) {
  EXPECT_TRUE(invoke_dispatch(bodies, call("print_escpos_silent", R"({"req":{"mode":"fail"}})")));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.json, R"("No se pudo conectar a la impresora")");
}

TEST_F(Dispatch, NamesOutsideTheTableAreLeftToTheFramework) {
  for (const char* name :
       {"Print_escpos_silent", "print_escpos_silent ", "", "eighteen_bytes_xyz"}) {
    EXPECT_FALSE(invoke_dispatch(bodies, call(name, R"({"req":{"mode":"tcp"}})"))) << name;
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(reply.count, 0);
}

TEST_F(Dispatch, CommandWithoutBodyIsNotInTheTable) {
  bodies.read_scale_weight = nullptr;
  EXPECT_FALSE(invoke_dispatch(bodies, call("read_scale_weight", R"({"req":{"port":"COM1"}})")));
  EXPECT_EQ(reply.count, 0);
  bodies = CommandBodies{};
  EXPECT_FALSE(invoke_dispatch(bodies, call("exit_desktop_app", "{}")));
}

TEST_F(Dispatch, ArgumentRejectionsRunNothing) {
  const struct {
    const char* command;
    const char* args;
    const char* rejection;
  } cases[] = {
      {"print_escpos_silent", "{}",
       R"("invalid args `req` for command `print_escpos_silent`: command print_escpos_silent missing required key req")"},
      {"open_cash_drawer", R"({"req":{}})",
       R"("invalid args `req` for command `open_cash_drawer`: missing field `mode`")"},
      {"read_scale_weight", R"({"req":{"port":"COM1","baudRate":"9600"}})",
       R"("invalid args `req` for command `read_scale_weight`: invalid type: string \"9600\", expected u32")"},
      {"set_autostart_enabled", R"({"enabled":"true"})",
       R"("invalid args `enabled` for command `set_autostart_enabled`: invalid type: string \"true\", expected a boolean")"},
      {"set_autostart_enabled", "[]",
       R"("invalid args `enabled` for command `set_autostart_enabled`: command set_autostart_enabled missing required key enabled")"},
  };
  for (const auto& c : cases) {
    reply = {};
    EXPECT_TRUE(invoke_dispatch(bodies, call(c.command, c.args))) << c.command;
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, c.rejection);
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, BytesPayloadIsRejectedForKeyedArguments) {
  EXPECT_TRUE(invoke_dispatch(
      bodies, call("open_cash_drawer", InvokeArgs(std::vector<std::uint8_t>{1, 2}))));
  EXPECT_EQ(
      reply.json,
      R"("invalid args `req` for command `open_cash_drawer`: command open_cash_drawer expected a value for key req but the IPC call used a bytes payload")");
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, CommandsWithoutArgumentsIgnoreWhateverCame) {
  const struct {
    const char* command;
    const char* reply;
  } cases[] = {
      {"list_serial_ports",
       R"([{"name":"/dev/ttyS0","portType":"Serial","manufacturer":null,"product":null}])"},
      {"list_system_printers", "[]"},
      {"get_desktop_hardware_info",
       R"({"os":"linux","arch":"x86_64","version":"2.0.0","capabilities":[]})"},
  };
  for (const auto& c : cases) {
    for (InvokeArgs args : {InvokeArgs(json::parse(R"({"req":5,"x":[1]})")), InvokeArgs(json()),
                            InvokeArgs(std::vector<std::uint8_t>{0xFF})}) {
      reply = {};
      EXPECT_TRUE(invoke_dispatch(bodies, call(c.command, std::move(args))));
      EXPECT_TRUE(reply.ok);
      EXPECT_EQ(reply.json, c.reply);
    }
  }
}

TEST_F(Dispatch, SuppliedArguments) {
  // A key named like a supplied argument is ignored.
  EXPECT_TRUE(invoke_dispatch(bodies, call("toggle_fullscreen", R"({"window":"other"})")));
  EXPECT_EQ(reply.json, "true");
  reply = {};
  EXPECT_TRUE(invoke_dispatch(bodies, call("hide_to_tray", "{}")));
  EXPECT_EQ(reply.json, "true");
  reply = {};
  EXPECT_TRUE(invoke_dispatch(bodies, call("get_autostart_enabled", R"({"app":1})")));
  EXPECT_EQ(reply.json, "true");
  reply = {};
  EXPECT_TRUE(invoke_dispatch(bodies, call("set_autostart_enabled", R"({"enabled":false})")));
  EXPECT_EQ(reply.json, "false");
  EXPECT_EQ(calls, (std::vector<std::string>{"fullscreen", "hide", "autostart?", "autostart:off"}));

  // A web view without a window of its own cannot run the window commands.
  reply = {};
  auto c = call("toggle_fullscreen", "{}");
  c.window = nullptr;
  EXPECT_TRUE(invoke_dispatch(bodies, std::move(c)));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.json, json_string(kNotAWebviewWindowText));
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(Dispatch, ExitAnswersNull) {
  EXPECT_TRUE(invoke_dispatch(bodies, call("exit_desktop_app", "{}")));
  EXPECT_EQ(app.exit_code, 0);
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json, "null");
}

TEST_F(Dispatch, ServerCheckRunsInATaskThatReadsUrl) {
  EXPECT_TRUE(
      invoke_dispatch(bodies, call("check_server_health", R"({"url":"http://127.0.0.1:1"})")));
  // Nothing is read or answered before the task runs.
  EXPECT_EQ(reply.count, 0);
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(app.runtime.tasks.size(), 1u);
  app.runtime.run_all();
  EXPECT_EQ(calls, std::vector<std::string>{"health:http://127.0.0.1:1"});
  EXPECT_EQ(reply.count, 1);
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(
      reply.json,
      R"({"ok":false,"host":"127.0.0.1","port":1,"latencyMs":3,"error":"connection refused"})");
}

TEST_F(Dispatch, ServerCheckIsAnsweredByItsCompletionAfterTheTaskEnds) {
  // The task hands the probe on and ends; the call is answered when the probe's completion
  // comes, from whatever thread that is, and only once.
  EXPECT_TRUE(invoke_dispatch(bodies, call("check_server_health", R"({"url":"later"})")));
  app.runtime.run_all();
  EXPECT_EQ(calls, std::vector<std::string>{"health:later"});
  EXPECT_EQ(reply.count, 0);
  ASSERT_TRUE(later);
  std::thread([&] {
    later(ServerHealth{.ok = true, .host = "caja.example", .port = 443, .latency_ms = 12});
    later(std::unexpected("otra vez"));
  }).join();
  EXPECT_EQ(reply.count, 1);
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json,
            R"({"ok":true,"host":"caja.example","port":443,"latencyMs":12,"error":null})");
}

TEST_F(Dispatch, ServerCheckRejectionsComeFromTheTask) {
  const struct {
    InvokeArgs args;
    const char* rejection;
  } cases[] = {
      {json::parse(R"({"url":443})"),
       R"("invalid args `url` for command `check_server_health`: invalid type: integer `443`, expected a string")"},
      {std::vector<std::uint8_t>{},
       R"("invalid args `url` for command `check_server_health`: command check_server_health expected a value for key url but the IPC call used a bytes payload")"},
      {json::parse(R"({"url":"ftp://x"})"), R"("Protocolo no permitido: ftp")"},
  };
  for (const auto& c : cases) {
    reply = {};
    EXPECT_TRUE(invoke_dispatch(bodies, call("check_server_health", c.args)));
    EXPECT_EQ(reply.count, 0);
    app.runtime.run_all();
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, c.rejection);
  }
  EXPECT_EQ(calls, std::vector<std::string>{"health:ftp://x"});
}

TEST_F(Dispatch, AThrowingBodyStillAnswersOnce) {
  bodies.list_system_printers = []() -> CommandResult<std::vector<std::string>> {
    throw std::runtime_error("boom");
  };
  EXPECT_TRUE(invoke_dispatch(bodies, call("list_system_printers", "{}")));
  EXPECT_EQ(reply.count, 1);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.json, R"("Error interno en el comando list_system_printers: boom")");
}

TEST_F(Dispatch, HandlerOwnsItsBodies) {
  auto handler = make_command_handler(std::move(bodies));
  bodies = CommandBodies{};
  EXPECT_TRUE(handler(call("get_desktop_hardware_info", "{}")));
  EXPECT_EQ(calls, std::vector<std::string>{"info"});
  EXPECT_FALSE(handler(call("nope", "{}")));
}

}  // namespace
}  // namespace brelvik::bridge
