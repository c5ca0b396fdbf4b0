// check_server_health as the page calls it: the shipped body behind the real dispatch, on the
// application's runtime, against a loopback listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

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

TEST_F(ServerCheck, ChecksAtOnceEachWaitOnTheirOwnWorker) {
  // Every probe here hangs for its whole 3-second budget. Checks that queued for a worker, or
  // whose tasks held the two task workers while waiting, would answer in rounds of 3 seconds
  // (30 s for twenty on two workers); on workers of their own all answer after one budget.
  test::HangingListener listener;
  if (!listener.hangs()) GTEST_SKIP() << "this kernel accepts past the backlog";
  constexpr int kChecks = 20;
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.port());
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::future<Answer>> futures;
  for (int i = 0; i < kChecks; ++i) {
    auto [taken, future] = invoke({{"url", url}});
    EXPECT_TRUE(taken);
    futures.push_back(std::move(future));
  }
  // The caller is never held: every call is handed on long before its probe can end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  const auto deadline = start + 2 * 3s;
  std::vector<std::chrono::milliseconds> answered_after;
  for (auto& f : futures) {
    ASSERT_EQ(f.wait_until(deadline), std::future_status::ready)
        << "check " << answered_after.size() << " not answered within two budgets";
    const Answer a = f.get();
    answered_after.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start));
    ASSERT_TRUE(a.ok) << a.json;
    const auto reply = nlohmann::json::parse(a.json);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"], "connection timed out");
    EXPECT_GE(reply["latencyMs"].get<std::uint64_t>(), 2999u);
  }
  std::cout << "[ figures  ] " << kChecks << " checks answered after "
            << std::ranges::min(answered_after).count() << " to "
            << std::ranges::max(answered_after).count() << " ms\n";
}

TEST(ServerCheckRuntime, QuitWhileChecksRunAnswersEveryCallAndEnds) {
  // The application's runtime goes away with checks in flight: those running end with their
  // budget and answer; none is lost and nothing is left waiting.
  test::HangingListener listener;
  if (!listener.hangs()) GTEST_SKIP() << "this kernel accepts past the backlog";
  auto app = std::make_unique<RuntimeApp>();
  app->runtime = desktop::make_async_runtime({.task_workers = 2, .max_blocking_workers = 4});
  const auto bodies = make_command_bodies();
  std::vector<std::future<Answer>> futures;
  for (int i = 0; i < 8; ++i) {
    auto promise = std::make_shared<std::promise<Answer>>();
    futures.push_back(promise->get_future());
    desktop::InvokeCall call;
    call.command = "check_server_health";
    call.args = nlohmann::json{{"url", "http://127.0.0.1:" + std::to_string(listener.port())}};
    call.app = app.get();
    call.reply = desktop::ReplyChannel([promise](bool ok, std::string json) {
      promise->set_value({ok, std::move(json), std::this_thread::get_id()});
    });
    EXPECT_TRUE(bridge::invoke_dispatch(bodies, std::move(call)));
  }
  std::this_thread::sleep_for(200ms);  // four probes running, four queued behind the bound
  auto quit = std::async(std::launch::async, [&] { app.reset(); });
  ASSERT_EQ(quit.wait_for(20s), std::future_status::ready) << "the runtime did not end";
  int timed_out = 0, cancelled = 0;
  for (auto& f : futures) {
    ASSERT_EQ(f.wait_for(0s), std::future_status::ready);
    const Answer a = f.get();
    if (a.ok && a.json.find("connection timed out") != std::string::npos) ++timed_out;
    if (!a.ok &&
        a.json.find("Error verificando conectividad con el servidor: task was cancelled") !=
            std::string::npos)
      ++cancelled;
  }
  EXPECT_EQ(timed_out + cancelled, 8) << timed_out << " timed out, " << cancelled << " cancelled";
  EXPECT_GE(timed_out, 4);
}

}  // namespace
}  // namespace brelvik
