// check_server_health as the page calls it: the shipped body behind the real dispatch, on the
// application's runtime, against a loopback listener.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "bridge/invoke_dispatch.h"
#include "desktop/app.h"
#include "fixtures/loopback_printer.h"
#include "lib/command_registration.h"

namespace brelvik {
namespace {

using namespace std::chrono_literals;

class RuntimeApp : public desktop::App {
 public:
  desktop::Window* get_window(std::string_view) override { return nullptr; }
  void exit(int) override {}
  desktop::AsyncRuntime& async_runtime() override { return *runtime; }
  std::unique_ptr<desktop::AsyncRuntime> runtime = desktop::make_async_runtime();
};

struct Answer {
  bool ok = false;
  std::string json;
  std::thread::id thread;
};

class ServerCheck : public ::testing::Test {
 protected:
  // Dispatches the call; gives whether the handler took it and the future answer.
  std::pair<bool, std::future<Answer>> invoke(nlohmann::json args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    desktop::InvokeCall call;
    call.command = "check_server_health";
    call.args = std::move(args);
    call.app = &app;
    call.reply = desktop::ReplyChannel([promise](bool ok, std::string json) {
      promise->set_value({ok, std::move(json), std::this_thread::get_id()});
    });
    const bool taken = bridge::invoke_dispatch(bodies, std::move(call));
    return {taken, std::move(future)};
  }

  static Answer wait(std::future<Answer>& f) {
    if (f.wait_for(10s) != std::future_status::ready) return {false, "no answer", {}};
    return f.get();
  }

  RuntimeApp app;
  bridge::CommandBodies bodies = make_command_bodies();
};

TEST_F(ServerCheck, ReachableServerAnswersOkOffTheCallingThread) {
  test::LoopbackPrinter server;
  const std::string port = std::to_string(server.port());
  auto [taken, future] = invoke({{"url", "http://127.0.0.1:" + port}});
  EXPECT_TRUE(taken);
  const Answer a = wait(future);
  EXPECT_TRUE(a.ok) << a.json;
  const auto reply = nlohmann::json::parse(a.json);
  EXPECT_EQ(reply["ok"], true);
  EXPECT_EQ(reply["host"], "127.0.0.1");
  EXPECT_EQ(reply["port"], server.port());
  EXPECT_TRUE(reply["latencyMs"].is_number_unsigned());
  EXPECT_TRUE(reply["error"].is_null());
  EXPECT_NE(a.thread, std::this_thread::get_id());
  EXPECT_EQ(server.wait_for_jobs(1).size(), 1u);
}

TEST_F(ServerCheck, UnreachableServerIsAnAnswerNotARejection) {
  const std::uint16_t port = test::refused_loopback_port();
  auto [taken, future] = invoke({{"url", "http://localhost:" + std::to_string(port)}});
  EXPECT_TRUE(taken);
  const Answer a = wait(future);
  EXPECT_TRUE(a.ok) << a.json;
  const auto reply = nlohmann::json::parse(a.json);
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["host"], "localhost");
  EXPECT_EQ(reply["port"], port);
  EXPECT_TRUE(reply["error"].is_string());
}

TEST_F(ServerCheck, RefusalsRejectWithTheirText) {
  const struct {
    nlohmann::json args;
    std::string rejection;
  } cases[] = {
      {{{"url", "http://203.0.113.5:8080"}},
       "\"Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no "
       "'203.0.113.5'). Usa HTTPS.\""},
      {{{"url", "ftp://127.0.0.1"}},
       "\"Protocolo no permitido ('ftp://'). Solo se permite https:// o http:// en LAN local.\""},
      {{{"url", "   "}}, "\"La URL del servidor no puede estar vacía.\""},
      {{{"url", "https://xn--a.com"}}, "\"URL del servidor inválida: 'https://xn--a.com'\""},
      {{{"url", 443}},
       "\"invalid args `url` for command `check_server_health`: invalid type: integer `443`, "
       "expected a string\""},
  };
  for (const auto& c : cases) {
    auto [taken, future] = invoke(c.args);
    EXPECT_TRUE(taken) << c.args.dump();
    const Answer a = wait(future);
    EXPECT_FALSE(a.ok) << c.args.dump();
    EXPECT_EQ(a.json, c.rejection);
  }
}

TEST_F(ServerCheck, RefusedAddressProbesNothing) {
  // The IPv4-mapped form of 127.0.0.1 would reach this listener if it were probed.
  test::LoopbackPrinter server;
  auto [taken, future] =
      invoke({{"url", "http://[::ffff:127.0.0.1]:" + std::to_string(server.port())}});
  EXPECT_TRUE(taken);
  const Answer a = wait(future);
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.json.find("HTTP sin cifrar"), std::string::npos) << a.json;
  EXPECT_NE(a.json.find("'[::ffff:7f00:1]'"), std::string::npos) << a.json;
  EXPECT_EQ(server.accepted(), 0u);
}

TEST(ServerCheckBody, OutsideARuntimeTaskStillAppliesThePolicyFirst) {
  const auto bodies = make_command_bodies();
  auto refused = bodies.check_server_health("http://203.0.113.5");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("HTTP sin cifrar"), std::string::npos);
  auto no_runtime = bodies.check_server_health("https://caja.example");
  ASSERT_FALSE(no_runtime);
  EXPECT_TRUE(no_runtime.error().starts_with("Error verificando conectividad con el servidor: "));
}

}  // namespace
}  // namespace brelvik
