#pragma once
// The URL Pattern encoding callbacks and init processing, built on the web address parser.
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"
#include "url/url_pattern.h"

namespace brelvik::url::pattern_detail {

using Canon = PatternResult<std::string>;

Canon canonicalize_protocol(std::string_view value);
Canon canonicalize_username(std::string_view value);
Canon canonicalize_password(std::string_view value);
Canon canonicalize_hostname(std::string_view value);
Canon canonicalize_ipv6_hostname(std::string_view value);
Canon canonicalize_port(std::string_view value, std::optional<std::string_view> protocol);
Canon canonicalize_pathname(std::string_view value);
Canon canonicalize_opaque_pathname(std::string_view value);
Canon canonicalize_search(std::string_view value);
Canon canonicalize_hash(std::string_view value);

enum class InitType { kPattern, kUrl };

// "Process a URLPatternInit" with every default component absent.
PatternResult<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                           const UrlPatternInit* defaults = nullptr);

// Escapes the characters that have a meaning in a pattern string.
std::string escape_pattern_string(std::string_view input);

// The path of a parsed address as one text.
std::string serialize_path(const Url& url);

UrlPatternError type_error(std::string message);

}  // namespace brelvik::url::pattern_detail
