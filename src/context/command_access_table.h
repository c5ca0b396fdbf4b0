#pragma once
// Which pages, in which window, may call which commands: compiled-in data, built once per start.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/permission_manifests.h"
#include "url/label_glob.h"
#include "url/url_pattern.h"

namespace brelvik::context {

struct OriginPattern {
  std::string text;
  url::UrlPattern compiled;
};

enum class OriginRule : std::uint8_t { kLocal, kRemote };

struct AccessGrant {
  OriginRule origin = OriginRule::kLocal;
  std::optional<OriginPattern> pattern;  // remote grants only
  std::vector<url::LabelGlob> windows;
  std::vector<url::LabelGlob> webviews;
  std::optional<std::uint64_t> scope_id;
};

// Keys in ascending byte order, compared exactly.
using CommandAccessTable = std::map<std::string, std::vector<AccessGrant>, std::less<>>;

// The page that makes a call. A remote caller carries its address split into the parts the
// patterns match.
struct CallerOrigin {
  enum class Kind : std::uint8_t { kLocal, kRemote };
  Kind kind = Kind::kLocal;
  url::UrlComponents address;
  bool unparsable = false;  // a remote address that is not a URL matches no pattern

  static CallerOrigin local() { return {}; }
  static CallerOrigin remote(url::UrlComponents address) { return {Kind::kRemote, std::move(address)}; }
};

// The twelve native commands, in byte order.
std::span<const std::string_view> native_command_names();

// The four remote patterns for a vendor domain, in grant order.
std::vector<std::string> remote_origin_patterns(std::string_view vendor_domain);

// Compiles an origin pattern: empty search and hash and an empty or "/" pathname become "*".
std::expected<url::UrlPattern, std::string> compile_origin_pattern(std::string_view text);

// The 115 keys with their five grants. Fails only when a compiled-in pattern does not compile.
std::expected<CommandAccessTable, std::string> build_command_access_table(
    const PermissionManifests& manifests, std::string_view vendor_domain);

bool origin_rule_matches(const AccessGrant& grant, const CallerOrigin& caller);

struct CommandAuthority;

// The grants that admit the caller, in table order; empty when none does.
std::vector<const AccessGrant*> check_command_access(const CommandAuthority& authority,
                                                     std::string_view key,
                                                     std::string_view window_label,
                                                     std::string_view webview_label,
                                                     const CallerOrigin& caller);

// The same decision without collecting the grants.
bool has_command_access(const CommandAuthority& authority, std::string_view key,
                        std::string_view window_label, std::string_view webview_label,
                        const CallerOrigin& caller);

}  // namespace brelvik::context
