// The tray of the real agent as a StatusNotifier host sees it: a small watcher on the test's own
// session bus reads the exported item and its dbusmenu and clicks the items.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "fixtures/agent_fixture.h"

namespace brelvik::test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

constexpr const char* kAutostartLabel = "Iniciar autom\u00e1ticamente con Windows";

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TrayTest : public AgentFixture {
 protected:
  TrayTest() : AgentFixture(BRELVIK_E2E_AGENT, BRELVIK_E2E_ARTIFACTS) {}

  // The system's interpreter: it carries the GObject bindings, whatever python3 is first on PATH.
  void start_watcher() {
    auto script = std::filesystem::path(__FILE__).parent_path() / "sni_watcher.py";
    watcher_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", script.string()}, session_->env());
    ASSERT_EQ(watcher_->read_line(20s).value_or("(nothing)"), "ready");
  }

  json watch(const std::string& line) {
    watcher_->write_line(line);
    auto answer = watcher_->read_line(15s);
    if (!answer) return json{{"error", "no answer from the watcher"}};
    return json::parse(*answer, nullptr, false);
  }

  void click(const std::string& label) { ASSERT_EQ(watch("click " + label), json({{"ok", true}})); }

  // The exported menu's entry with this label.
  json entry(const std::string& label) {
    for (const auto& e : watch("menu").value("entries", json::array()))
      if (e["label"] == label) return e;
    return nullptr;
  }

  void hide() {
    ASSERT_EQ(invoke("hide_to_tray"), json({{"value", true}}));
    ASSERT_TRUE(eventually([&] { return state()["visible"] == false; }));
  }

  bool item_registered() { return watch("items").value("items", json::array()).size() == 1; }

  std::filesystem::path autostart_entry() const {
    return session_->home() / "config" / "autostart" / "Brelvik Print.desktop";
  }

  std::string page_url() const { return local_url() + "/page.html"; }

  // Stopped after the agent (whose TearDown comes first) and before the desktop.
  std::unique_ptr<ChildProcess> watcher_;
};

TEST_F(TrayTest, TheExportedMenuActsOnTheWindow) {
  start_watcher();
  start_agent();
  ASSERT_TRUE(eventually([&] { return item_registered(); }));

  json props = watch("props");
  EXPECT_EQ(props["Title"], "Brelvik Print \u00b7 Impresor");
  EXPECT_EQ(props["Status"], "Active");
  // The icon is the program's own, as a PNG file where the item says.
  auto icon = std::filesystem::path(props.value("IconThemePath", "")) /
              (props.value("IconName", "") + ".png");
  EXPECT_EQ(read_file(icon).substr(0, 8), "\x89PNG\r\n\x1a\n") << icon;

  struct Expected {
    const char* label;
    const char* type;
    const char* toggle;
  };
  const Expected expected[] = {
      {"Abrir Brelvik Print", "standard", ""},
      {"Recargar pantalla", "standard", ""},
      {"Pantalla completa (F11)", "standard", ""},
      {kAutostartLabel, "standard", "checkmark"},
      {"Cambiar servidor (Nube / LAN)", "standard", ""},
      {"", "separator", ""},
      {"Salir completamente", "standard", ""},
  };
  json entries = watch("menu")["entries"];
  ASSERT_EQ(entries.size(), std::size(expected)) << entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i]["label"], expected[i].label) << i;
    EXPECT_EQ(entries[i]["type"], expected[i].type) << i;
    EXPECT_EQ(entries[i]["toggle-type"], expected[i].toggle) << i;
    EXPECT_EQ(entries[i]["enabled"], true) << i;
    EXPECT_EQ(entries[i]["visible"], true) << i;
  }
  EXPECT_EQ(entries[3]["toggle-state"], 0);

  // Reload while hidden: a new document, and the window stays hidden.
  open(page_url());
  ASSERT_EQ(call("window.trayMarker = 7; return window.trayMarker;"), json({{"value", 7}}));
  hide();
  click("Recargar pantalla");
  EXPECT_TRUE(eventually([&] {
    return call("return typeof window.trayMarker + '|' + document.readyState").value("value", "") ==
           "undefined|complete";
  }));
  EXPECT_EQ(state()["visible"], false);

  // The middle click on the icon stands for the left click AppIndicator cannot report.
  ASSERT_EQ(watch("secondary"), json({{"ok", true}}));
  EXPECT_TRUE(eventually([&] { return state()["visible"] == true; }));
  hide();
  click("Abrir Brelvik Print");
  EXPECT_TRUE(eventually([&] { return state()["visible"] == true; }));

  // The launcher in its manual mode, in front, though the web application was loaded.
  hide();
  click("Cambiar servidor (Nube / LAN)");
  EXPECT_TRUE(eventually([&] {
    json s = state();
    return s["visible"] == true && s["uri"] == "brelvik://localhost/index.html?manual=1";
  })) << state();
  EXPECT_TRUE(eventually([&] {
    return call("return document.querySelector('.status.manual') !== null").value("value", false);
  }));

  // Full screen from hidden: shown first, then full screen; chosen again, back.
  hide();
  click("Pantalla completa (F11)");
  EXPECT_TRUE(eventually([&] {
    json s = state();
    return s["visible"] == true && s["fullscreen"] == true && s["width"] == 1600;
  })) << state();
  click("Pantalla completa (F11)");
  EXPECT_TRUE(eventually([&] {
    json s = state();
    return s["fullscreen"] == false && s["width"] == 1120;
  })) << state();

  // The autostart item writes and removes the entry, and its mark follows.
  click(kAutostartLabel);
  EXPECT_TRUE(eventually([&] { return entry(kAutostartLabel)["toggle-state"] == 1; }));
  std::string text = read_file(autostart_entry());
  EXPECT_NE(text.find(std::string("Exec=\"") + BRELVIK_E2E_AGENT + "\" --autostart\n"),
            std::string::npos)
      << text;
  click(kAutostartLabel);
  EXPECT_TRUE(eventually([&] { return entry(kAutostartLabel)["toggle-state"] == 0; }));
  EXPECT_FALSE(std::filesystem::exists(autostart_entry()));
  EXPECT_FALSE(agent_->wait(100ms));
}

TEST_F(TrayTest, TheMarkFollowsThePageAndQuitEndsWithZero) {
  // No host at first: the agent starts all the same, and a host that comes later finds the item.
  start_agent();
  open(page_url());
  start_watcher();
  ASSERT_TRUE(eventually([&] { return item_registered(); }));
  EXPECT_EQ(entry(kAutostartLabel)["toggle-state"], 0);

  EXPECT_EQ(invoke("set_autostart_enabled", {{"enabled", true}}), json({{"value", true}}));
  EXPECT_TRUE(eventually([&] { return entry(kAutostartLabel)["toggle-state"] == 1; }));
  EXPECT_EQ(invoke("get_autostart_enabled"), json({{"value", true}}));
  EXPECT_EQ(invoke("set_autostart_enabled", {{"enabled", false}}), json({{"value", false}}));
  EXPECT_TRUE(eventually([&] { return entry(kAutostartLabel)["toggle-state"] == 0; }));
  EXPECT_EQ(invoke("set_autostart_enabled", {{"enabled", false}}), json({{"value", false}}));

  // A folder that cannot be made: the page gets the message, the mark stays.
  std::filesystem::remove_all(autostart_entry().parent_path());
  std::ofstream(autostart_entry().parent_path()) << "x";
  json failed = invoke("set_autostart_enabled", {{"enabled", true}});
  EXPECT_TRUE(failed.value("thrown", "").starts_with("No se pudo activar el inicio autom\u00e1tico: "))
      << failed;
  EXPECT_EQ(entry(kAutostartLabel)["toggle-state"], 0);
  // From the menu the same failure leaves the mark as it was.
  click(kAutostartLabel);
  (void)state();  // one round through the agent's event loop, behind the click
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(entry(kAutostartLabel)["toggle-state"], 0);

  hide();
  click("Salir completamente");
  EXPECT_EQ(agent_->wait(20s), 0);
}

}  // namespace
}  // namespace brelvik::test
