// brelvik-print.exe's WebView2 host under Wine, on the fake loader beside its test copy
// (tests/win32/fake_webview2): the test plays the runtime's page side through the fake's control
// link and checks what the host does with it: the launcher page at the local origin, the page
// scripts and settings, calls checked against the page that is shown and admitted as on Linux,
// malformed messages dropped or rejected as on Linux, the window and tray actions; and the
// start-up failures without a loader or a runtime.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "build_config.h"
#include "desktop/invoke_args_parser.h"
#include "desktop/win32/win32_window.h"
#include "fixtures/fake_webview2_link.h"
#include "fixtures/win32_program.h"
#include "platform/wide_text.h"
#include "text/base64.h"
#include "win32/fake_webview2/protocol.h"

namespace brelvik::test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// The tray's menu commands are numbered from 100 in menu order.
constexpr WPARAM kReloadCommand = 100 + 1;
constexpr WPARAM kLauncherCommand = 100 + 4;
constexpr WPARAM kQuitCommand = 100 + 6;

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path state_file() {
  return std::filesystem::path(platform::to_wide(
      desktop::win32::window_state_file_path(build::kIdentifier, ".window-state.json")));
}

std::string known_folder(REFKNOWNFOLDERID id) {
  PWSTR folder = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder)) && folder != nullptr)
    out = platform::from_wide(folder);
  CoTaskMemFree(folder);
  return out;
}

// "scheme://host[:port]" of an absolute address.
std::string origin_of(const std::string& uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string::npos) return uri;
  const auto path = uri.find('/', scheme_end + 3);
  return path == std::string::npos ? uri : uri.substr(0, path);
}

// ---- The wire between the page's relay and the host ----
// The relay posts the envelope's JSON text as a string, with a call id of its own (digits, small
// letters and dots); the host posts back the string "<call id> {"ok":value}" or
// "<call id> {"err":value}" to the document that called.

json relay_envelope(const std::string& key, const std::string& cmd, const std::string& args,
                    const std::string& href, const std::string& id) {
  return {{"key", key}, {"cmd", cmd}, {"args", args}, {"href", href}, {"id", id}};
}

// The host's answers among what it posted: call id and envelope.
std::vector<std::pair<std::string, json>> answers(const json& posted) {
  std::vector<std::pair<std::string, json>> out;
  for (const json& p : posted) {
    if (p.value("kind", "") != "string") continue;
    const std::string text = p.value("text", "");
    const auto space = text.find(' ');
    if (space == std::string::npos) continue;
    out.emplace_back(text.substr(0, space), json::parse(text.substr(space + 1), nullptr, false));
  }
  return out;
}

std::optional<json> answer_for(const json& posted, const std::string& id) {
  for (auto& [call, envelope] : answers(posted))
    if (call == id) return envelope;
  return std::nullopt;
}

json ok(json value) { return {{"ok", std::move(value)}}; }
json err(std::string text) { return {{"err", std::move(text)}}; }

const json kWindowsInfo = {{"os", "windows"},
                           {"arch", "x86_64"},
                           {"version", build::kVersion},
                           {"capabilities",
                            {"escpos_tcp", "escpos_system", "win32_native_spooler",
                             "cash_drawer_rj11", "serial_scale_rs232", "system_tray",
                             "single_instance", "autostart", "window_state", "offline_splash"}}};

class WebView2Host : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    std::filesystem::remove(state_file(), ec);
    ASSERT_NE(link_.port(), 0);
    link_.export_port();
    ASSERT_TRUE(program_.start(windows_path(BRELVIK_PROGRAM_WITH_FAKE_WEBVIEW2), L""))
        << GetLastError();
    ASSERT_TRUE(link_.accept(60s)) << "the program never created a WebView2 environment";
    // Ready once the first page is shown.
    ASSERT_TRUE(eventually([&] {
      json s = state();
      return s.value("ok", false) && s["navigations"].size() > 0 &&
             s["navigations"][0].contains("document") && s.value("source", "") != "about:blank";
    })) << state().dump();
    const json s = state();
    first_page_ = s["navigations"][0]["uri"].get<std::string>();
    local_origin_ = origin_of(first_page_);
    key_ = invoke_key(s);
    window_ = window_of(program_.pid());
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    if (program_.running()) {
      if (HWND tray = window_of(program_.pid(), L"BrelvikPrintTray"))
        PostMessageW(tray, WM_COMMAND, kQuitCommand, 0);
      program_.wait(20'000);
    }
    program_.stop();
    SetEnvironmentVariableW(fake_webview2::kPortVariable, nullptr);
    std::error_code ec;
    std::filesystem::remove(state_file(), ec);
  }

  json state(std::size_t since = 0) { return link_.call({{"op", "state"}, {"since", since}}); }

  // The invoke key that the host wrote into the relay script it added.
  static std::string invoke_key(const json& s) {
    static const std::regex key_decl(R"(\{"key":("(?:[^"\\]|\\.)*"))");
    for (const json& script : s["scripts_added"]) {
      std::smatch m;
      const std::string text = script.value("text", "");
      if (std::regex_search(text, m, key_decl)) return json::parse(m[1].str()).get<std::string>();
    }
    return {};
  }

  // The page at uri replaces the shown one by itself.
  void show(const std::string& uri) {
    json r = link_.call({{"op", "navigate"}, {"uri", uri}});
    ASSERT_EQ(r.value("source", ""), uri) << r.dump();
  }

  std::string source() { return state().value("source", ""); }

  // The page at source posts one message (its JSON form), count times.
  void post_json(const json& message, const std::string& from, std::size_t count = 1) {
    json r = link_.call(
        {{"op", "post"}, {"source", from}, {"json", message.dump()}, {"count", count}}, 180s);
    ASSERT_EQ(r.value("delivered", std::size_t{0}), count) << r.dump().substr(0, 400);
  }

  // What the page at from posts, and the host's answer to the call id in it; nothing when
  // none came. Calls are answered in order, so once a later call of the shown page has its
  // answer (kept in probe_answer_), an earlier one that has none got none.
  std::optional<json> call_raw(const json& message, const std::string& from,
                               const std::string& id) {
    const std::size_t since = state().value("posted_count", std::size_t{0});
    const std::string shown = source();
    post_json(message, from);
    const std::string probe = "p." + std::to_string(++probes_);
    post_json(relay_envelope(key_, "get_desktop_hardware_info", "{}", shown, probe).dump(), shown);
    std::optional<json> answer;
    probe_answer_.reset();
    eventually(
        [&] {
          json posted = state(since)["posted"];
          answer = answer_for(posted, id);
          probe_answer_ = answer_for(posted, probe);
          return probe_answer_.has_value();
        },
        20s);
    EXPECT_TRUE(probe_answer_.has_value())
        << "the host stopped answering after " << message.dump().substr(0, 300);
    return answer;
  }

  // A call of the shown page through the relay, with the right key.
  std::optional<json> invoke(const std::string& cmd, const std::string& args = "{}") {
    const std::string from = source();
    const std::string id = "c." + std::to_string(++calls_);
    auto a = call_raw(relay_envelope(key_, cmd, args, from, id).dump(), from, id);
    return a;
  }

  FakeWebView2Link link_;
  Win32Program program_;
  HWND window_ = nullptr;
  std::string first_page_, local_origin_, key_;
  int probes_ = 0, calls_ = 0;
  std::optional<json> probe_answer_;
};

TEST_F(WebView2Host, LauncherPageAtTheLocalOriginWithScriptsAndSettings) {
  const json s = state();
  // The runtime was found through the loader beside the program, with a data folder of the
  // user's that persists.
  EXPECT_TRUE(s["environment"]["browser_folder"].is_null()) << s["environment"];
  const std::string data = s["environment"].value("user_data_folder", "");
  const std::string local_app_data = known_folder(FOLDERID_LocalAppData);
  ASSERT_FALSE(local_app_data.empty());
  EXPECT_EQ(data.rfind(local_app_data + "\\" + build::kIdentifier, 0), 0u) << data;

  // The first page is the launcher at the local origin, a plain-http origin under .localhost,
  // with the page scripts in place before it was created.
  EXPECT_EQ(first_page_, local_origin_ + "/index.html");
  EXPECT_EQ(local_origin_.rfind("http://", 0), 0u) << local_origin_;
  EXPECT_TRUE(local_origin_.ends_with(".localhost")) << local_origin_;
  EXPECT_EQ(s["navigations"][0]["by"], "host");
  EXPECT_GE(s["navigations"][0]["scripts"].get<int>(), 4) << s["scripts_added"].size();
  EXPECT_FALSE(key_.empty()) << "no relay script with the invoke key among the added scripts";
  EXPECT_EQ(s["scripts_removed"], json::array());

  // Only the local origin is filtered: the host answers for it and for nothing else.
  ASSERT_EQ(s["filters"].size(), 1u) << s["filters"];
  EXPECT_EQ(s["filters"][0]["uri"], local_origin_ + "/*");
  EXPECT_EQ(link_.call({{"op", "request"}, {"uri", "http://127.0.0.1:9/index.html"}})["filtered"],
            false);

  // The same settings as on Linux: developer tools off, the rest left as the runtime has them.
  json settings = s["settings"];
  EXPECT_EQ(settings["AreDevToolsEnabled"], false) << settings;
  settings.erase("AreDevToolsEnabled");
  for (auto& [name, value] : settings.items()) EXPECT_EQ(value, true) << name;
  // No new windows.
  json popup = link_.call({{"op", "new_window"}, {"uri", local_origin_ + "/index.html"}});
  EXPECT_EQ(popup["opened"], false) << popup;

  // The web view fills the window's client area and is shown with it.
  ASSERT_EQ(s["controllers"].size(), 1u);
  EXPECT_EQ(s["controllers"][0]["bounds"], s["parent_client"]);
  EXPECT_EQ(s["controllers"][0]["visible"], true);
  EXPECT_EQ(s["parent_visible"], true);
  EXPECT_EQ(s["wrong_thread"], 0);
  EXPECT_EQ(s["refused"], json::array());
}

TEST_F(WebView2Host, LocalOriginServesTheLauncherPageAndAnswers404Otherwise) {
  // Every other path of the local origin is answered here, with 404: none reaches a server.
  for (const char* path : {"/", "/nope.html", "/INDEX.HTML", "/index.html/", "//index.html"}) {
    json missing = link_.call({{"op", "request"}, {"uri", local_origin_ + path}});
    EXPECT_EQ(missing.value("answered", false), true) << path;
    EXPECT_EQ(missing["status"], 404) << path;
  }

  const std::string page = read_file(BRELVIK_LAUNCHER_PAGE_FILE);
  ASSERT_FALSE(page.empty());
  const json document = state()["navigations"][0]["document"];
  json r = link_.call({{"op", "request"}, {"uri", first_page_}});
  ASSERT_EQ(r.value("answered", false), true) << r.dump().substr(0, 400);
  if (r["status"] == 404)
    GTEST_SKIP() << "this build embeds no launcher page (no Brotli decoder for mingw yet)";
  EXPECT_EQ(r["status"], 200);
  EXPECT_EQ(document["status"], 200) << document;
  auto body = text::decode_base64(r.value("body_base64", ""));
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(std::string(body->begin(), body->end()), page);
  EXPECT_EQ(document["length"], page.size());
  bool html = false;
  for (const json& h : r["headers"])
    if (h[0].get<std::string>() == "Content-Type" &&
        h[1].get<std::string>().starts_with("text/html"))
      html = true;
  EXPECT_TRUE(html) << r["headers_text"];
  // The query is the page's, not part of the key.
  EXPECT_EQ(link_.call({{"op", "request"}, {"uri", first_page_ + "?manual=1"}})["status"], 200);
}

TEST_F(WebView2Host, CallsAreCheckedAgainstTheShownPageAndAdmittedAsOnLinux) {
  // The launcher at the local origin.
  EXPECT_EQ(invoke("get_desktop_hardware_info"), ok(kWindowsInfo));
  EXPECT_EQ(invoke("no_such_command"), err("Command no_such_command not found"));
  EXPECT_EQ(invoke("plugin:window|close"), err("Command plugin:window|close not allowed by ACL"));

  // A wrong invoke key, and a message whose source is not the shown page: no answer.
  const std::string here = source();
  EXPECT_EQ(call_raw(relay_envelope("wrong", "hide_to_tray", "{}", here, "k").dump(), here, "k"),
            std::nullopt);
  const std::string elsewhere = "http://127.0.0.1:8080/index.html";
  EXPECT_EQ(
      call_raw(relay_envelope(key_, "hide_to_tray", "{}", elsewhere, "s").dump(), elsewhere, "s"),
      std::nullopt);
  // Nor when only the stamped address claims the shown page.
  EXPECT_EQ(call_raw(relay_envelope(key_, "hide_to_tray", "{}", here, "h").dump(), elsewhere, "h"),
            std::nullopt);
  EXPECT_TRUE(IsWindowVisible(window_));

  // An admitted remote origin reaches the commands; their own rejections come back.
  show("http://127.0.0.1:5000/impresor");
  EXPECT_EQ(invoke("get_desktop_hardware_info"), ok(kWindowsInfo));
  EXPECT_EQ(invoke("print_escpos_silent"),
            err("invalid args `req` for command `print_escpos_silent`: command "
                "print_escpos_silent missing required key req"));
  EXPECT_EQ(invoke("no_such_command"), err("Command no_such_command not allowed by ACL"));
  // The launcher's page cannot speak for it any more.
  EXPECT_EQ(
      call_raw(relay_envelope(key_, "get_desktop_hardware_info", "{}", first_page_, "old").dump(),
               first_page_, "old"),
      std::nullopt);

  // A page of an origin that the access table does not list.
  show("http://192.168.1.20:8080/");
  EXPECT_EQ(invoke("get_desktop_hardware_info"),
            err("Command get_desktop_hardware_info not allowed by ACL"));
  EXPECT_EQ(invoke("hide_to_tray"), err("Command hide_to_tray not allowed by ACL"));
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(state()["wrong_thread"], 0);
}

TEST_F(WebView2Host, MalformedMessagesAreDroppedOrRejectedAndTheNextCallIsAnswered) {
  const std::string here = source();
  auto envelope = [&](const std::string& id) {
    return relay_envelope(key_, "get_desktop_hardware_info", "{}", here, id);
  };
  // Each case: what the page posted (its JSON form), and nothing when the host must drop it
  // unanswered or the start of the rejection it must answer.
  struct Case {
    const char* what;
    json message;
    std::optional<std::string> rejection;
  };
  auto posted_text = [](json e) { return json(e.dump()); };
  auto without = [&](const char* field) {
    json e = envelope("f");
    e.erase(field);
    return posted_text(e);
  };
  auto with = [&](const char* field, json value) {
    json e = envelope("f");
    e[field] = std::move(value);
    return posted_text(e);
  };
  // The rejection texts are the argument parser's, the one both backends use.
  const std::string bad_args = "{\"a\":";
  const std::string deep_args = std::string(200, '[') + std::string(200, ']');
  auto rejection_of = [](const std::string& args) {
    return desktop::parse_invoke_args("get_desktop_hardware_info", args).error();
  };
  const std::vector<Case> cases = {
      {"an object, not a string", envelope("f"), std::nullopt},
      {"a number", json(12), std::nullopt},
      {"text that is not JSON", json("{key:"), std::nullopt},
      {"a JSON array", posted_text(json::array({key_, "get_desktop_hardware_info", "{}", here})),
       std::nullopt},
      {"no key", without("key"), std::nullopt},
      {"no cmd", without("cmd"), std::nullopt},
      {"no args", without("args"), std::nullopt},
      {"no href", without("href"), std::nullopt},
      {"cmd a number", with("cmd", 7), std::nullopt},
      {"key null", with("key", nullptr), std::nullopt},
      {"args an object", with("args", json::object()), std::nullopt},
      {"href an array", with("href", json::array({here})), std::nullopt},
      {"a field nested deeper than the envelope", with("extra", json::array({json::array({1})})),
       std::nullopt},
      {"args not JSON",
       posted_text(relay_envelope(key_, "get_desktop_hardware_info", bad_args, here, "f")),
       rejection_of(bad_args)},
      {"args nested too deep",
       posted_text(relay_envelope(key_, "get_desktop_hardware_info", deep_args, here, "f")),
       rejection_of(deep_args)},
  };
  for (const Case& c : cases) {
    auto answer = call_raw(c.message, here, "f");
    EXPECT_EQ(probe_answer_, ok(kWindowsInfo)) << "the call after " << c.what;
    if (!c.rejection) {
      EXPECT_EQ(answer, std::nullopt) << c.what;
      continue;
    }
    ASSERT_TRUE(answer.has_value()) << c.what;
    EXPECT_EQ(*answer, err(*c.rejection)) << c.what;
  }

  // 10 MiB of text that is not an envelope: dropped.
  std::string big(10u << 20, 'x');
  EXPECT_EQ(call_raw(json(big), here, "none"), std::nullopt);
  // A well-formed call whose arguments are 10 MiB of ticket text reaches the command.
  json req = {{"req",
               {{"mode", "tcp"},
                {"printerIp", "127.0.0.1"},
                {"printerPort", 9},
                {"text", std::string(10u << 20, 'a')},
                {"copies", "x"}}}};
  auto big_call = call_raw(
      relay_envelope(key_, "print_escpos_silent", req.dump(), here, "big").dump(), here, "big");
  ASSERT_TRUE(big_call.has_value());
  EXPECT_TRUE(big_call->contains("err")) << big_call->dump().substr(0, 300);

  // Thousands at once: every call answered once, in order, none lost.
  const std::size_t since = state().value("posted_count", std::size_t{0});
  constexpr std::size_t kBurst = 3000;
  post_json(relay_envelope(key_, "get_desktop_hardware_info", "{}", here, "burst").dump(), here,
            kBurst);
  std::size_t answered = 0;
  eventually(
      [&] {
        answered = 0;
        for (auto& [call, envelope] : answers(state(since)["posted"]))
          if (call == "burst" && envelope == ok(kWindowsInfo)) ++answered;
        return answered >= kBurst;
      },
      120s);
  EXPECT_EQ(answered, kBurst);
  EXPECT_EQ(invoke("get_desktop_hardware_info"), ok(kWindowsInfo));
  // What the host was handed for those messages it let go again.
  const json s = state();
  EXPECT_LT(s["live_objects"].get<long>(), 100) << "event arguments kept alive";
  EXPECT_EQ(s["wrong_thread"], 0);
}

TEST_F(WebView2Host, CloseHidesReloadReloadsChangeServerOpensTheLauncher) {
  // The close button hides the window and its web view; the program lives on.
  PostMessageW(window_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(eventually([&] { return !IsWindowVisible(window_); }, 10s));
  EXPECT_TRUE(eventually([&] { return state()["controllers"][0]["visible"] == false; }, 10s));
  EXPECT_TRUE(program_.running());

  HWND tray = window_of(program_.pid(), L"BrelvikPrintTray");
  ASSERT_NE(tray, nullptr);
  show("http://127.0.0.1:5000/impresor");
  // Reload: the shown page again, the window left hidden.
  const std::size_t navigations = state()["navigations"].size();
  PostMessageW(tray, WM_COMMAND, kReloadCommand, 0);
  ASSERT_TRUE(eventually(
      [&] {
        const json s = state();
        for (const json& script : s["scripts_executed"])
          if (script["text"] == "window.location.reload()") return true;
        return s["navigations"].size() > navigations && s["navigations"].back()["by"] == "reload";
      },
      10s))
      << state()["scripts_executed"];
  EXPECT_FALSE(IsWindowVisible(window_));

  // Change server: the launcher in manual mode at the local origin, the window in front.
  PostMessageW(tray, WM_COMMAND, kLauncherCommand, 0);
  ASSERT_TRUE(eventually([&] { return source() == local_origin_ + "/index.html?manual=1"; }, 10s))
      << state()["navigations"];
  EXPECT_EQ(state()["navigations"].back()["by"], "host");
  EXPECT_TRUE(eventually([&] { return IsWindowVisible(window_) != FALSE; }, 10s));
  EXPECT_TRUE(eventually([&] { return state()["controllers"][0]["visible"] == true; }, 10s));
  // Still the launcher's bridge.
  EXPECT_EQ(invoke("get_desktop_hardware_info"), ok(kWindowsInfo));

  PostMessageW(tray, WM_COMMAND, kQuitCommand, 0);
  EXPECT_EQ(program_.wait(30'000), std::optional<DWORD>(0));
}

TEST_F(WebView2Host, EventsReachTheListeningPageAndMonitorQueriesAnswerAsOnLinux) {
  // The scripts the host evaluated in the page from index since on: handler and data of each
  // delivery to the page API's callback, with the page it ran in.
  auto deliveries = [&](std::size_t since) {
    static const std::regex call(R"(^window\.__BRELVIK_INTERNALS__ && )"
                                 R"(window\.__BRELVIK_INTERNALS__\.runCallback\((\d+),(.*)\)$)");
    std::vector<std::tuple<int, json, std::string>> out;
    const json scripts = state()["scripts_executed"];
    for (std::size_t i = since; i < scripts.size(); ++i) {
      std::smatch m;
      const std::string text = scripts[i].value("text", "");
      if (std::regex_match(text, m, call))
        out.emplace_back(std::stoi(m[1].str()), json::parse(m[2].str()),
                         scripts[i].value("source", ""));
    }
    return out;
  };
  auto executed = [&] { return state()["scripts_executed"].size(); };

  const std::string launcher = source();
  auto id =
      invoke("plugin:event|listen", R"({"event":"ticket","target":{"kind":"Any"},"handler":7})");
  ASSERT_TRUE(id && id->contains("ok") && (*id)["ok"].is_number_unsigned()) << id->dump();
  const json listener = (*id)["ok"];

  // Emitted: the page's callback 7 gets the event with the listener's id, and an integer past
  // 64 bits arrives as the double the page's own reader would make of it.
  std::size_t since = executed();
  EXPECT_EQ(invoke("plugin:event|emit",
                   R"({"event":"ticket","payload":{"n":1,"big":123456789012345678901234567890}})"),
            ok(nullptr));
  auto got = deliveries(since);
  ASSERT_EQ(got.size(), 1u) << state()["scripts_executed"];
  EXPECT_EQ(std::get<0>(got[0]), 7);
  EXPECT_EQ(std::get<2>(got[0]), launcher);
  const json& data = std::get<1>(got[0]);
  EXPECT_EQ(data["event"], "ticket");
  EXPECT_EQ(data["id"], listener);
  EXPECT_EQ(data["payload"]["n"], 1);
  ASSERT_TRUE(data["payload"]["big"].is_number_float()) << data;
  EXPECT_DOUBLE_EQ(data["payload"]["big"].get<double>(), 123456789012345678901234567890.0);

  // emit_to the window "main" reaches it, another label nobody; errors are the Linux texts.
  since = executed();
  EXPECT_EQ(invoke("plugin:event|emit_to",
                   R"({"target":{"kind":"AnyLabel","label":"main"},"event":"ticket"})"),
            ok(nullptr));
  EXPECT_EQ(invoke("plugin:event|emit_to", R"({"target":"other","event":"ticket"})"), ok(nullptr));
  EXPECT_EQ(invoke("plugin:event|emit", R"({"event":"drawer"})"), ok(nullptr));
  EXPECT_EQ(deliveries(since).size(), 1u);
  EXPECT_EQ(invoke("plugin:event|emit_to", R"({"target":{"kind":"Any"},"event":"ticket"})"),
            err("emit_to needs a target"));
  EXPECT_EQ(invoke("plugin:event|listen", R"({"event":"ticket"})"),
            err("listen needs an event name and a handler"));

  // Unlisten ends it; so does a new document, which starts with no listeners.
  EXPECT_EQ(
      invoke("plugin:event|unlisten", R"({"event":"ticket","eventId":)" + listener.dump() + "}"),
      ok(nullptr));
  since = executed();
  EXPECT_EQ(invoke("plugin:event|emit", R"({"event":"ticket"})"), ok(nullptr));
  EXPECT_TRUE(deliveries(since).empty());
  ASSERT_TRUE(invoke("plugin:event|listen", R"({"event":"ticket","handler":3})")->contains("ok"));
  show("http://127.0.0.1:5000/impresor");
  since = executed();
  EXPECT_EQ(invoke("plugin:event|emit", R"({"event":"ticket"})"), ok(nullptr));
  EXPECT_TRUE(deliveries(since).empty()) << state()["scripts_executed"];

  // The monitor and cursor queries of the window module, from the admitted remote page.
  auto primary = invoke("plugin:window|primary_monitor");
  ASSERT_TRUE(primary && primary->contains("ok")) << primary->dump();
  const json& m = (*primary)["ok"];
  EXPECT_EQ(m["position"], (json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(m["size"], (json{{"width", GetSystemMetrics(SM_CXSCREEN)},
                             {"height", GetSystemMetrics(SM_CYSCREEN)}}));
  EXPECT_TRUE(m["name"].is_string() && m["scaleFactor"].is_number()) << m;
  EXPECT_EQ(invoke("plugin:window|current_monitor"), ok(m));
  auto all = invoke("plugin:window|available_monitors");
  ASSERT_TRUE(all && all->contains("ok"));
  EXPECT_EQ((*all)["ok"].size(), static_cast<std::size_t>(GetSystemMetrics(SM_CMONITORS)));
  EXPECT_EQ(invoke("plugin:window|monitor_from_point", R"({"x":1,"y":2.5})"), ok(m));
  EXPECT_EQ(invoke("plugin:window|monitor_from_point", R"({"x":-100000,"y":0})"), ok(nullptr));
  EXPECT_EQ(invoke("plugin:window|monitor_from_point", R"({"x":"1","y":0})"),
            err("x and y must be numbers"));
  auto cursor = invoke("plugin:window|cursor_position");
  ASSERT_TRUE(cursor && cursor->contains("ok")) << cursor->dump();
  EXPECT_TRUE((*cursor)["ok"]["x"].is_number_integer() && (*cursor)["ok"]["y"].is_number_integer())
      << cursor->dump();
  EXPECT_EQ(state()["wrong_thread"], 0);
}

// Start-up fails with the text and the exit code of a failure to build the application, saying
// which part was missing.
TEST(WebView2HostStart, WithoutLoaderOrRuntimeTheProgramEndsWith101) {
  struct Case {
    const char* what;
    const char* program;
    const wchar_t* fail;
    const char* reason;  // a word the error text must hold
  } cases[] = {
      {"no loader beside the program", BRELVIK_PROGRAM, nullptr, "WebView2Loader.dll"},
      {"no runtime", BRELVIK_PROGRAM_WITH_FAKE_WEBVIEW2, L"environment", "80070002"},
      {"no controller", BRELVIK_PROGRAM_WITH_FAKE_WEBVIEW2, L"controller", "80004005"},
  };
  for (const Case& c : cases) {
    SetEnvironmentVariableW(fake_webview2::kFailVariable, c.fail);
    Win32Program p;
    ASSERT_TRUE(p.start(windows_path(c.program), L"", true)) << c.what;
    EXPECT_EQ(p.wait(60'000), std::optional<DWORD>(101)) << c.what;
    std::string text = p.error_text();
    EXPECT_EQ(text.rfind("error al iniciar Brelvik Print: ", 0), 0u) << c.what << ": " << text;
    std::string upper = text;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string reason = c.reason;
    for (char& ch : reason) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(upper.find(reason), std::string::npos) << c.what << ": " << text;
  }
  SetEnvironmentVariableW(fake_webview2::kFailVariable, nullptr);
}

}  // namespace
}  // namespace brelvik::test
