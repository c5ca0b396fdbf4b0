// What both web-view backends share of a page's call: reading the relay's envelope, the order in
// which a call is decided, and the types of the local origin's assets.
#include "desktop/script_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelvik::desktop {
namespace {

TEST(ReadRelayCall, TakesTheFourTextsAndAnOptionalTextId) {
  auto call = read_relay_call(
      R"({"key":"k","cmd":"print_escpos_silent","args":"{\"req\":{\"a\":[1,2]}}","href":"http://x/"})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->key, "k");
  EXPECT_EQ(call->cmd, "print_escpos_silent");
  EXPECT_EQ(call->args, R"({"req":{"a":[1,2]}})");
  EXPECT_EQ(call->href, "http://x/");
  EXPECT_FALSE(call->id);

  auto with_id = read_relay_call(R"({"key":"k","cmd":"c","args":"{}","href":"h","id":"ab.3"})");
  ASSERT_TRUE(with_id && with_id->id);
  EXPECT_EQ(*with_id->id, "ab.3");
}

TEST(ReadRelayCall, AnythingElseIsNothing) {
  const std::vector<std::string> cases = {
      "",
      "not json",
      "null",
      R"("a string")",
      R"([{"key":"k","cmd":"c","args":"{}","href":"h"}])",
      R"({"cmd":"c","args":"{}","href":"h"})",
      R"({"key":"k","args":"{}","href":"h"})",
      R"({"key":"k","cmd":"c","href":"h"})",
      R"({"key":"k","cmd":"c","args":"{}"})",
      R"({"key":1,"cmd":"c","args":"{}","href":"h"})",
      R"({"key":"k","cmd":["c"],"args":"{}","href":"h"})",
      R"({"key":"k","cmd":"c","args":{},"href":"h"})",
      R"({"key":"k","cmd":"c","args":"{}","href":null})",
      R"({"key":"k","cmd":"c","args":"{}","href":"h","id":7})",
      R"({"key":"k","cmd":"c","args":"{}","href":"h"} trailing)",
  };
  for (const auto& text : cases) EXPECT_FALSE(read_relay_call(text)) << text;
}

CallerInfo local_caller() {
  CallerInfo c;
  c.local = true;
  c.url = std::string(kLocalOrigin) + "/index.html";
  c.window_label = c.webview_label = "main";
  return c;
}

RelayCall relay(std::string key, std::string cmd, std::string args) {
  return {std::move(key), std::move(cmd), std::move(args), "", std::nullopt};
}

TEST(RouteCall, AdmissionComesBeforeTheArgumentsAreRead) {
  CallerInfo local = local_caller();
  CallerInfo remote;
  remote.url = "https://stranger.invalid/";
  remote.window_label = remote.webview_label = "main";
  const std::string bad_args = "{\"req\":";

  // A wrong key is dropped and a refused caller rejected whatever the arguments are.
  EXPECT_EQ(route_call({}, "key", relay("other", "check_server_health", bad_args), local).outcome,
            AdmitOutcome::drop);
  RoutedCall refused = route_call({}, "key", relay("key", "check_server_health", bad_args), remote);
  EXPECT_EQ(refused.outcome, AdmitOutcome::reject);
  EXPECT_EQ(refused.text, "Command check_server_health not allowed by ACL");

  // Admitted: the arguments decide.
  RoutedCall unreadable =
      route_call({}, "key", relay("key", "check_server_health", bad_args), local);
  EXPECT_EQ(unreadable.outcome, AdmitOutcome::reject);
  EXPECT_NE(unreadable.text.find("invalid args"), std::string::npos) << unreadable.text;

  RoutedCall native =
      route_call({}, "key", relay("key", "check_server_health", R"({"url":"http://x/"})"), local);
  ASSERT_EQ(native.outcome, AdmitOutcome::native);
  EXPECT_EQ(std::get<nlohmann::json>(native.args)["url"], "http://x/");
  EXPECT_EQ(route_call({}, "key", relay("key", "plugin:app|version", "{}"), local).outcome,
            AdmitOutcome::module);
}

TEST(RouteCall, TheApplicationsAdmissionIsAskedWithTheCallsKey) {
  std::string asked;
  Admitter admit = [&](std::string_view call_key, std::string_view app_key, std::string_view cmd,
                       const CallerInfo&) {
    asked = std::string(call_key) + "|" + std::string(app_key) + "|" + std::string(cmd);
    return Admission{AdmitOutcome::reject, "no"};
  };
  RoutedCall r = route_call(admit, "app", relay("page", "x", "{}"), local_caller());
  EXPECT_EQ(asked, "page|app|x");
  EXPECT_EQ(r.outcome, AdmitOutcome::reject);
  EXPECT_EQ(r.text, "no");
}

TEST(ReplyEnvelope, WrapsTheValueText) {
  EXPECT_EQ(reply_envelope(true, "{\"a\":1}"), "{\"ok\":{\"a\":1}}");
  EXPECT_EQ(reply_envelope(false, "\"Command x not found\""), "{\"err\":\"Command x not found\"}");
}

TEST(AssetContentType, ByTheLastExtensionOfTheLastSegment) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/a/b.htm", "text/html; charset=utf-8"},
      {"/app.js", "text/javascript; charset=utf-8"},
      {"/m.mjs", "text/javascript; charset=utf-8"},
      {"/s.css", "text/css; charset=utf-8"},
      {"/d.json", "application/json"},
      {"/i.svg", "image/svg+xml"},
      {"/i.png", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/dir.html/file", "application/octet-stream"},
      {"/.html", "application/octet-stream"},
      {"/index.HTML", "application/octet-stream"},
      {"/", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(asset_content_type(path), type) << path;
}

}  // namespace
}  // namespace brelvik::desktop
