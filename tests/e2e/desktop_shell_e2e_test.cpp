// The real agent under a private X server, window manager and D-Bus session: pages served on the
// loopback call commands through the real bridge.
#include <cstdio>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "fixtures/agent_fixture.h"
#include "fixtures/loopback_printer.h"

namespace brelvik::test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

constexpr const char* kTitle = "Brelvik Print \u00b7 Impresor Autom\u00e1tico";

class AgentTest : public AgentFixture {
 protected:
  AgentTest() : AgentFixture(BRELVIK_E2E_AGENT, BRELVIK_E2E_ARTIFACTS) {}

  void SetUp() override {
    AgentFixture::SetUp();
    start_agent();
  }

  // The process ends right after the answer, so the answer is not waited for here.
  void exit_app() {
    request("call page window.__BRELVIK__.core.invoke('exit_desktop_app'); return 0;", "result");
  }
};

json rejected(const std::string& text) { return {{"thrown", text}, {"type", "string"}}; }

TEST_F(AgentTest, BridgeAdmitsAndRefusesAsTheAccessTableSays) {
  // The window opens on the launcher page at the local origin.
  ASSERT_TRUE(eventually(
      [&] { return state().value("uri", "").starts_with("brelvik://localhost/index.html"); }));
  EXPECT_EQ(state()["width"], 1120);
  EXPECT_EQ(state()["height"], 760);
  // The window carries the program's own icon for the window list and task switcher.
  {
    std::string cmd =
        "DISPLAY=" + session_->display() +
        " sh -c 'xprop -id \"$(xdotool search --onlyvisible --name \"Brelvik Print\" | head -n 1)\""
        " -len 8 _NET_WM_ICON' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    EXPECT_NE(out.find("Icon (256 x 256)"), std::string::npos) << out;
  }
  open("brelvik://localhost/index.html?manual=1");
  EXPECT_EQ(invoke("no_such_command"), rejected("Command no_such_command not found"));
  EXPECT_EQ(invoke("plugin:window|close"),
            rejected("Command plugin:window|close not allowed by ACL"));
  EXPECT_EQ(invoke("plugin:window|title"), json({{"value", kTitle}}));

  // An admitted remote page.
  open(local_url() + "/page.html");
  json info = invoke("get_desktop_hardware_info");
  ASSERT_TRUE(info.contains("value")) << info;
  EXPECT_TRUE(info["value"]["capabilities"].is_array()) << info;
  EXPECT_TRUE(info["value"]["os"].is_string()) << info;
  EXPECT_EQ(invoke("print_escpos_silent", {{"req", {{"mode", 5}}}})["type"], "string");
  EXPECT_EQ(invoke("print_escpos_silent"),
            rejected("invalid args `req` for command `print_escpos_silent`: command "
                     "print_escpos_silent missing required key req"));
  EXPECT_EQ(invoke("no_such_command"), rejected("Command no_such_command not allowed by ACL"));
  EXPECT_EQ(invoke("Get_desktop_hardware_info"),
            rejected("Command Get_desktop_hardware_info not allowed by ACL"));
  EXPECT_EQ(invoke("plugin:app|exit"), rejected("Command plugin:app|exit not allowed by ACL"));
  EXPECT_EQ(invoke("plugin:window|is_visible"), json({{"value", true}}));
  EXPECT_EQ(invoke("plugin:menu|new"), rejected("Command plugin:menu|new not found"));
  // The facilities' and the event module's page API.
  EXPECT_EQ(call("return await __BRELVIK__.windowState.filename();"),
            json({{"value", ".window-state.json"}}));
  EXPECT_EQ(call("return await __BRELVIK__.autostart.isEnabled();"), json({{"value", false}}));
  EXPECT_EQ(call("return await new Promise(async (ok) => {"
                 "  await __BRELVIK__.event.listen('ping', (e) => ok(e.payload));"
                 "  await __BRELVIK__.event.emit('ping', { n: 7 }); });"),
            json({{"value", {{"n", 7}}}}));

  // A refused origin: http on the IPv6 loopback.
  HttpTestServer v6("::1");
  v6.add_page("/page.html", "<!doctype html><title>v6</title>");
  open("http://[::1]:" + std::to_string(v6.port()) + "/page.html");
  EXPECT_EQ(invoke("get_desktop_hardware_info"),
            rejected("Command get_desktop_hardware_info not allowed by ACL"));
  EXPECT_EQ(invoke("hide_to_tray"), rejected("Command hide_to_tray not allowed by ACL"));
  EXPECT_EQ(invoke("plugin:window|title"),
            rejected("Command plugin:window|title not allowed by ACL"));
  EXPECT_EQ(state()["visible"], true);
}

TEST_F(AgentTest, ArgumentTextReachesTheReaderAsThePageWroteIt) {
  LoopbackPrinter printer;
  open(local_url() + "/page.html");
  // The page API's own message, written by hand so that the arguments' text holds numbers no
  // script value keeps: the relay must hand the text on unread.
  const auto send = [&](const std::string& args_text) {
    const json message = {{"id", 1000000}, {"cmd", "print_escpos_silent"}, {"args", args_text}};
    return call(
        "return await new Promise((resolve) => {"
        "  addEventListener('brelvik:reply', function on(e) {"
        "    const r = JSON.parse(e.detail);"
        "    if (r.id !== 1000000) return;"
        "    removeEventListener('brelvik:reply', on);"
        "    resolve(r);"
        "  });"
        "  dispatchEvent(new CustomEvent('brelvik:invoke', { detail: " +
        json(message.dump()).dump() + " }));});");
  };
  const std::string to_printer =
      R"({"req":{"mode":"tcp","printerIp":"127.0.0.1","text":"x","printerPort":)" +
      std::to_string(printer.port());
  const std::string frame = "invalid args `req` for command `print_escpos_silent`: ";
  const std::string digits = "1" + std::string(399, '0');
  const struct {
    std::string args;
    std::string reason;
  } cases[] = {
      {to_printer + ",\"copies\":1e400}}", "invalid type: floating point `inf`, expected u8"},
      {to_printer + ",\"copies\":" + digits + "}}",
       "invalid value: integer `" + digits + "`, expected u8"},
      {R"({"req":{"mode":"tcp","printerIp":"127.0.0.1","printerPort":1e400}})",
       "invalid type: floating point `inf`, expected u16"},
      {R"({"req":{"mode":"tcp","printerIp":"127.0.0.1","printerPort":9100.0}})",
       "invalid type: floating point `9100.0`, expected u16"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(send(c.args), json({{"value", {{"id", 1000000}, {"err", frame + c.reason}}}}))
        << c.args;
  }
  EXPECT_EQ(printer.accepted(), 0u);
  // The same road prints when the numbers are sound.
  json printed = send(to_printer + ",\"copies\":2}}");
  EXPECT_EQ(printed["value"]["ok"]["bytesSent"], 2 * 14) << printed;
  EXPECT_EQ(printer.wait_for_jobs(2).size(), 2u);

  // A page whose script engine writes raw JSON numbers reaches the reader through the page API.
  json raw = call(
      "if (typeof JSON.rawJSON !== 'function') return 'no rawJSON';"
      "try { await window.__BRELVIK__.core.invoke('print_escpos_silent', { req: {"
      "  mode: 'tcp', printerIp: '127.0.0.1', copies: JSON.rawJSON('1e400') } });"
      "  return 'printed'; } catch (e) { return e; }");
  if (raw["value"] != "no rawJSON") {
    EXPECT_EQ(raw, json({{"value", frame + "invalid type: floating point `inf`, expected u8"}}));
  }
}

TEST_F(AgentTest, CrossOriginFrameAndWrongInvokeKeyCallNothing) {
  // The frame is served from localhost, an admitted origin of its own, inside a 127.0.0.1 page.
  std::string child = "http://localhost:" + std::to_string(http_.port()) + "/child.html";
  http_.add_page("/host.html",
                 "<!doctype html><title>host</title><script>"
                 "window.frameReport = null;"
                 "addEventListener('message', (e) => { window.frameReport = e.data; });"
                 "</script><iframe src='" +
                     child + "'></iframe>");
  http_.add_page("/child.html", R"(<!doctype html><script>
    (async () => {
      const r = {};
      r.api = typeof window.__BRELVIK__;
      r.internals = typeof window.__BRELVIK_INTERNALS__;
      r.handler = !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.brelvik);
      try {
        parent.dispatchEvent(new CustomEvent('brelvik:invoke', { detail: JSON.stringify({ id: 1, cmd: 'hide_to_tray', args: '{}' }) }));
        r.parent = 'dispatched';
      } catch (e) { r.parent = 'blocked'; }
      let answered = false;
      addEventListener('brelvik:reply', () => { answered = true; });
      dispatchEvent(new CustomEvent('brelvik:invoke', { detail: JSON.stringify({ id: 2, cmd: 'hide_to_tray', args: '{}' }) }));
      await new Promise((ok) => setTimeout(ok, 700));
      r.answered = answered;
      parent.postMessage(r, '*');
    })();
  </script>)");
  open(local_url() + "/host.html");
  json report;
  ASSERT_TRUE(eventually([&] {
    report = call("return window.frameReport;");
    return report.contains("value") && report["value"].is_object();
  }));
  EXPECT_EQ(report["value"], json({{"api", "undefined"},
                                   {"internals", "undefined"},
                                   {"handler", false},
                                   {"parent", "blocked"},
                                   {"answered", false}}));
  EXPECT_EQ(state()["visible"], true);

  // A message with a wrong invoke key, posted straight to the handler from the bridge's world,
  // gets no answer and runs nothing.
  json dropped = call(
      "return await window.webkit.messageHandlers.brelvik.postMessage(JSON.stringify({ key: "
      "'wrong', cmd: 'hide_to_tray', args: '{}', href: location.href }));",
      "bridge");
  EXPECT_EQ(dropped, json({{"value", nullptr}}));
  // With the right key, a message whose stamped address is not the page the window shows is
  // dropped as well; the same message with the true address is answered.
  std::string key = request("key", "key").substr(4);
  auto post = [&](const std::string& href) {
    return call(
        "return await window.webkit.messageHandlers.brelvik.postMessage(JSON.stringify({ key: " +
            json(key).dump() + ", cmd: 'plugin:window|is_visible', args: '{}', href: " + href +
            " }));",
        "bridge");
  };
  EXPECT_EQ(post("'brelvik://localhost/index.html'"), json({{"value", nullptr}}));
  EXPECT_EQ(post("'http://localhost:" + std::to_string(http_.port()) + "/host.html'"),
            json({{"value", nullptr}}));
  EXPECT_EQ(post("location.href"), json({{"value", "{\"ok\":true}"}}));
  EXPECT_EQ(state()["visible"], true);
  // The page's own call still works.
  EXPECT_EQ(invoke("plugin:window|is_visible"), json({{"value", true}}));
}

TEST_F(AgentTest, CloseHidesAndExitEndsTheProcessWithZero) {
  open(local_url() + "/page.html");
  for (int round = 0; round < 2; ++round) {
    request("close", "ok");
    ASSERT_TRUE(eventually([&] { return state()["visible"] == false; }));
    EXPECT_FALSE(agent_->wait(500ms));
    EXPECT_EQ(invoke("hide_to_tray"), json({{"value", true}}));  // already hidden
    EXPECT_EQ(invoke("plugin:window|is_visible"), json({{"value", false}}));
    request("call page window.__BRELVIK__.core.invoke('toggle_fullscreen'); return 0;", "result");
    request("call page window.__BRELVIK__.core.invoke('toggle_fullscreen'); return 0;", "result");
    // Bring it back the way a second start does.
    ChildProcess second({BRELVIK_PROGRAM}, session_->env(), false);
    EXPECT_EQ(second.wait(30s), 0);
    ASSERT_TRUE(eventually([&] { return state()["visible"] == true; }));
  }
  exit_app();
  EXPECT_EQ(agent_->wait(20s), 0);
}

TEST_F(AgentTest, FullScreenTogglesAndSecondStartShowsTheWindow) {
  open(local_url() + "/page.html");
  EXPECT_EQ(invoke("toggle_fullscreen"), json({{"value", true}}));
  EXPECT_EQ(invoke("toggle_fullscreen"), json({{"value", false}}));
  ASSERT_TRUE(
      eventually([&] { return state()["fullscreen"] == false && state()["width"] == 1120; }));
  EXPECT_EQ(invoke("toggle_fullscreen"), json({{"value", true}}));
  ASSERT_TRUE(eventually([&] { return state()["width"] == 1600; }));
  EXPECT_EQ(invoke("toggle_fullscreen"), json({{"value", false}}));
  ASSERT_TRUE(eventually([&] { return state()["width"] == 1120; }));

  EXPECT_EQ(invoke("hide_to_tray"), json({{"value", true}}));
  ASSERT_TRUE(eventually([&] { return state()["visible"] == false; }));
  // A second start with any argument hands over and ends with 0 before any window exists.
  ChildProcess second({BRELVIK_PROGRAM, "--autostart"}, session_->env(), false);
  EXPECT_EQ(second.wait(30s), 0);
  ASSERT_TRUE(eventually([&] { return state()["visible"] == true; }));
  EXPECT_FALSE(agent_->wait(200ms));
}

TEST_F(AgentTest, PlacementIsSavedAtExitAndRestoredAtStart) {
  open(local_url() + "/page.html");
  // Only the shown window: the tray's unmapped fallback icon window carries the name too.
  std::string xdo =
      "DISPLAY=" + session_->display() +
      " xdotool search --onlyvisible --name 'Brelvik Print' windowmove 130 90 windowsize 1000 700";
  ASSERT_EQ(std::system(xdo.c_str()), 0);
  json before;
  ASSERT_TRUE(eventually([&] {
    before = state();
    return before["width"] == 1000 && before["height"] == 700;
  }));
  exit_app();
  ASSERT_EQ(agent_->wait(20s), 0);

  std::ifstream in(session_->home() / "config" / BRELVIK_IDENTIFIER / ".window-state.json");
  std::stringstream text;
  text << in.rdbuf();
  json saved = json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(saved.contains("main")) << text.str();
  EXPECT_EQ(saved["main"]["width"], 1000);
  EXPECT_EQ(saved["main"]["height"], 700);
  EXPECT_EQ(saved["main"]["x"], before["x"]);
  EXPECT_EQ(saved["main"]["y"], before["y"]);
  EXPECT_EQ(saved["main"]["visible"], true);

  start_agent();
  json after;
  EXPECT_TRUE(eventually([&] {
    after = state();
    return after["width"] == 1000 && after["height"] == 700 && after["x"] == before["x"] &&
           after["y"] == before["y"];
  })) << before
      << " " << after;
  EXPECT_EQ(after["visible"], true);

  // The minimum size holds whatever the window manager is asked for.
  std::string shrink = "DISPLAY=" + session_->display() +
                       " xdotool search --onlyvisible --name 'Brelvik Print' windowsize 400 300";
  ASSERT_EQ(std::system(shrink.c_str()), 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_GE(state()["width"].get<int>(), 880);
  EXPECT_GE(state()["height"].get<int>(), 620);
}

}  // namespace
}  // namespace brelvik::test
