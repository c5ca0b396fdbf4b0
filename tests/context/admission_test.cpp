#include "context/admission.h"

#include <gtest/gtest.h>

#include "context/application_config.h"
#include "context/command_access_table.h"
#include "context/permission_manifests.h"

namespace brelvik::context {
namespace {

constexpr std::string_view kKey = "invoke-key-1234";

const CommandAuthority& authority() {
  static const CommandAuthority a = [] {
    PermissionManifests m = build_permission_manifests();
    auto table = build_command_access_table(m, "brelvik.example");
    EXPECT_TRUE(table) << table.error();
    return make_command_authority(std::move(m), std::move(*table));
  }();
  return a;
}

enum class Want { kDispatch, kModule, kNotAllowed, kDropped };

Admission admit(std::string_view command, std::string_view address,
                std::string_view window = "main", std::string_view key = kKey) {
  CallerOrigin caller = classify_caller(address);
  return admit_call(authority(), kKey, IncomingCall{key, command, window, window, &caller});
}

void expect(const Admission& a, Want want, std::string_view command, const std::string& where) {
  switch (want) {
    case Want::kDispatch:
      EXPECT_EQ(a.kind, Admission::Kind::kDispatch) << where;
      break;
    case Want::kModule:
      EXPECT_EQ(a.kind, Admission::Kind::kModule) << where;
      break;
    case Want::kNotAllowed:
      EXPECT_EQ(a.kind, Admission::Kind::kRejected) << where;
      EXPECT_EQ(a.rejection, "Command " + std::string(command) + " not allowed by ACL") << where;
      break;
    case Want::kDropped:
      EXPECT_EQ(a.kind, Admission::Kind::kDropped) << where;
      EXPECT_TRUE(a.rejection.empty()) << where;
      break;
  }
}

TEST(Admission, ByOriginForANativeAndAModuleCommand) {
  struct Case {
    const char* address;
    bool admitted;
  } cases[] = {
      {"https://brelvik.example", true},
      {"https://brelvik.example/any/path?q=1#frag", true},
      {"https://brelvik.example:443/", true},
      {"https://brelvik.example:8443/", false},
      {"http://brelvik.example/", false},
      {"https://shop.brelvik.example/", true},
      {"https://a.b.c.brelvik.example/x", true},
      {"https://evilbrelvik.example/", false},
      {"https://brelvik.example.evil/", false},
      {"https://BRELVIK.EXAMPLE/", true},
      {"http://localhost", true},
      {"http://localhost/", true},
      {"http://localhost:8080/path?query#fragment", true},
      {"https://localhost/", false},
      {"https://localhost:8080/", false},
      {"http://127.0.0.1:5000/", true},
      {"http://127.0.0.1/", true},
      {"http://127.0.0.2/", false},
      {"http://[::1]/", false},
      {"http://[::1]:8080/", false},
      {"http://192.168.1.20/", false},
      {"http://192.168.1.20:8080/", false},
      {"http://user:pass@localhost:8080/", true},
      {"file:///index.html", false},
      {"not a url", false},
      {"", false},
  };
  for (const Case& c : cases) {
    for (std::string_view command :
         {"print_escpos_silent", "check_server_health", "plugin:window|title",
          "plugin:autostart|is_enabled", "plugin:window-state|filename"}) {
      const bool module = command.starts_with("plugin:");
      expect(admit(command, c.address),
             c.admitted ? (module ? Want::kModule : Want::kDispatch) : Want::kNotAllowed, command,
             std::string(command) + " from " + c.address);
    }
  }
}

// The local origin of this build: "brelvik://localhost" on Linux, "http://brelvik.localhost" on
// Windows.
std::string at_local(std::string_view rest) {
  return std::string(kLocalOrigin) + std::string(rest);
}

TEST(Admission, TheLocalOrigin) {
  const std::string local_page = at_local("/index.html?manual=1");
  const char* local = local_page.c_str();
  EXPECT_EQ(classify_caller(local).kind, CallerOrigin::Kind::kLocal);
  EXPECT_EQ(classify_caller(kLocalOrigin).kind, CallerOrigin::Kind::kLocal);
  EXPECT_EQ(classify_caller("brelvik://other/").kind, CallerOrigin::Kind::kRemote);
  EXPECT_EQ(classify_caller("http://localhost/").kind, CallerOrigin::Kind::kRemote);
  // The same name with a port or user info is another server's page, whatever the scheme.
  const std::string scheme = std::string(kLocalOriginScheme) + "://";
  const std::string host = std::string(kLocalOriginHost);
  for (const std::string& other :
       {scheme + host + ":8080/index.html", scheme + "user@" + host + "/index.html",
        scheme + "user:pass@" + host + "/", scheme + host + "./index.html",
        scheme + "x." + host + "/index.html"})
    EXPECT_EQ(classify_caller(other).kind, CallerOrigin::Kind::kRemote) << other;

  expect(admit("check_server_health", local), Want::kDispatch, "", "native from local");
  // Native names go to the dispatch unchecked; it answers "not found" for unknown ones.
  expect(admit("no_such_command", local), Want::kDispatch, "", "unknown native from local");
  expect(admit("Print_escpos_silent", local), Want::kDispatch, "", "case variant from local");
  expect(admit("print_escpos_silent ", local), Want::kDispatch, "", "trailing space from local");
  expect(admit("check_server_health", local, "other"), Want::kDispatch, "", "native, other window");

  Admission title = admit("plugin:window|title", local);
  ASSERT_EQ(title.kind, Admission::Kind::kModule);
  EXPECT_EQ(title.module, "window");
  EXPECT_EQ(title.module_command, "title");
  expect(admit("plugin:window|title", local, "other"), Want::kNotAllowed, "plugin:window|title",
         "module command in another window");
}

TEST(Admission, UnlistedCommandsAreRefusedFromEveryOrigin) {
  const std::string local_page = at_local("/index.html");
  for (const char* address : {local_page.c_str(), "https://brelvik.example/",
                              "http://localhost:1234/", "http://192.168.1.20/"}) {
    for (const char* command :
         {"plugin:window|close", "plugin:app|exit", "plugin:window|set_title",
          "plugin:webview|print", "plugin:window|Title", "plugin:window|title ", "plugin:window",
          "plugin:", "plugin:nothing|x"}) {
      expect(admit(command, address), Want::kNotAllowed, command,
             std::string(command) + " from " + address);
    }
  }
}

TEST(Admission, RemoteCallersNeedTheExactKeyAndTheMainWindow) {
  const char* remote = "https://brelvik.example/";
  for (const char* command : {"Print_escpos_silent", "print_escpos_silent ", "PRINT_ESCPOS_SILENT",
                              "no_such_command", ""}) {
    expect(admit(command, remote), Want::kNotAllowed, command, std::string("\"") + command + "\"");
  }
  expect(admit("print_escpos_silent", remote, "other"), Want::kNotAllowed, "print_escpos_silent",
         "native in another window");
  expect(admit("print_escpos_silent", remote, "Main"), Want::kNotAllowed, "print_escpos_silent",
         "native in window Main");
}

TEST(Admission, AWrongInvokeKeyIsDropped) {
  for (const char* key : {"", "invoke-key-123", "invoke-key-12345", "INVOKE-KEY-1234"}) {
    const std::string local_page = at_local("/");
    for (const char* address :
         {local_page.c_str(), "https://brelvik.example/", "http://192.168.1.20/"}) {
      expect(admit("check_server_health", address, "main", key), Want::kDropped, "", key);
      expect(admit(kChannelFetchCommand, address, "main", key), Want::kDropped, "", key);
    }
  }
}

TEST(Admission, ChannelFetchPassesFromAnyPage) {
  const std::string local_page = at_local("/");
  for (const char* address : {local_page.c_str(), "https://brelvik.example/",
                              "http://192.168.1.20/", "https://stranger.invalid/"}) {
    expect(admit(kChannelFetchCommand, address, "other"), Want::kModule, "", address);
  }
}

TEST(Admission, EveryKeyIsAdmittedForTheVendorDomain) {
  ASSERT_EQ(authority().allowed_commands.size(), 115u);
  for (const auto& [key, grants] : authority().allowed_commands) {
    const bool module = key.starts_with("plugin:");
    expect(admit(key, "https://brelvik.example/app?x=1#y"),
           module ? Want::kModule : Want::kDispatch, key, key);
  }
}

TEST(Admission, RefusalTexts) {
  EXPECT_EQ(command_not_allowed("plugin:app|exit"), "Command plugin:app|exit not allowed by ACL");
  EXPECT_EQ(command_not_found("nope"), "Command nope not found");
  std::string_view module, command;
  ASSERT_TRUE(split_module_key("plugin:window-state|restore_state|extra", module, command));
  EXPECT_EQ(module, "window-state");
  EXPECT_EQ(command, "restore_state");
  EXPECT_FALSE(split_module_key("print_escpos_silent", module, command));
}

TEST(CheckCommandAccess, AnswersTheAdmittingGrantsInOrder) {
  const auto local = CallerOrigin::local();
  auto grants = check_command_access(authority(), "hide_to_tray", "main", "main", local);
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(grants[0]->origin, OriginRule::kLocal);
  const auto remote = classify_caller("http://127.0.0.1:9000/");
  grants = check_command_access(authority(), "hide_to_tray", "main", "main", remote);
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(grants[0]->pattern->text, "http://127.0.0.1:*");
  EXPECT_TRUE(check_command_access(authority(), "hide_to_tray", "other", "other", remote).empty());
  EXPECT_TRUE(check_command_access(authority(), "missing", "main", "main", remote).empty());
}

TEST(CheckCommandAccess, ADenialWinsOverAGrant) {
  PermissionManifests m = build_permission_manifests();
  auto allowed = build_command_access_table(m, "brelvik.example");
  ASSERT_TRUE(allowed);
  CommandAccessTable denied;
  denied["hide_to_tray"] = allowed->at("hide_to_tray");
  CommandAuthority a = make_command_authority(std::move(m), std::move(*allowed), std::move(denied));
  const auto remote = classify_caller("http://localhost/");
  EXPECT_TRUE(check_command_access(a, "hide_to_tray", "main", "main", remote).empty());
  EXPECT_FALSE(check_command_access(a, "toggle_fullscreen", "main", "main", remote).empty());
}

}  // namespace
}  // namespace brelvik::context
