/*
 * Brings the texts given for the parts of an address into the form the URL parser would give, and
 * merges given members, a base address and defaults into one UrlPatternInit. process_init drives
 * the rest: it copies the defaults, fills in parts of the parsed base, then overwrites both with
 * the members that init sets. For kUrl those members go through the canonicalize functions; for
 * kPattern they are stored nearly as written, and text taken from the base is escaped. The
 * protocol has to be settled before the port and the pathname, because both depend on it.
 */
#include "url/url_pattern_canonical.h"

#include <charconv>
#include <vector>

#include "url/host.h"
#include "url/percent_encoding.h"

namespace brelvik::url::pattern_detail {
namespace {

// The address parser drops tabs and line ends everywhere in its input.
std::string strip_tab_newline(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The encoded spelling counts too, in either case, so "%2E" is the same as ".".
bool is_single_dot(std::string_view s) { return s == "." || ascii_iequals(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") ||
         ascii_iequals(s, "%2e%2e");
}

}  // namespace

UrlPatternError type_error(std::string message) {
  return {UrlPatternErrorKind::kTypeError, std::move(message)};
}

// The backslash is in the set as well, or one already in the text would escape whatever follows
// it. "a+b" becomes "a\+b".
std::string escape_pattern_string(std::string_view input) {
  std::string out;
  for (char c : input) {
    switch (c) {
      case '+': case '*': case '?': case ':': case '{': case '}': case '(': case ')': case '\\':
        out.push_back('\\');
        break;
      default:
        break;
    }
    out.push_back(c);
  }
  return out;
}

std::string serialize_path(const Url& url) { return url.pathname(); }

// Puts the scheme before a dummy host and reads back what the URL parser made of it, so "HTTP"
// gives "http". An empty value has to return early, because "://dummy.test" alone holds no scheme.
Canon canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  auto parsed = parse_url(std::string(value) + "://dummy.test");
  if (!parsed) return std::unexpected(type_error("invalid protocol " + std::string(value)));
  return parsed->scheme;
}

// Cannot fail; it returns Canon so that process_init can hand it to apply like the functions that
// can.
Canon canonicalize_username(std::string_view value) {
  std::string out;
  percent_encode_append(out, value, EncodeSet::userinfo);
  return out;
}

Canon canonicalize_password(std::string_view value) { return canonicalize_username(value); }

// Cuts the host out before parse_host sees it: for "example.com/x" the loop stops at the slash. If
// nothing stands before such a stop, the result is an empty text, not an error.
Canon canonicalize_hostname(std::string_view raw) {
  if (raw.empty()) return std::string();
  const std::string value = strip_tab_newline(raw);
  // The host ends where an address would end it; a port separator is not allowed here.
  std::string buffer;
  // Colons inside brackets belong to an IPv6 address, so "[::1]" gets through while "a:80" is
  // refused.
  bool inside_brackets = false;
  for (char c : value) {
    if (c == ':' && !inside_brackets)
      return std::unexpected(type_error("invalid hostname " + value));
    if (c == '/' || c == '?' || c == '#' || c == '\\') break;
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
    buffer.push_back(c);
  }
  if (buffer.empty()) return std::string();
  auto host = parse_host(buffer, HostRules::special);
  if (!host) return std::unexpected(type_error("invalid hostname " + value));
  return host->text;
}

// Looks at single characters only, not at the form of the address, so a fragment such as "[ab" is
// accepted.
Canon canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  for (char c : value) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':')
      return std::unexpected(type_error("invalid IPv6 hostname " + std::string(value)));
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  return out;
}

// The default port of the protocol comes out as an empty text. "0080" is read as 80, which gives
// "" with protocol "http" and "80" with no protocol.
Canon canonicalize_port(std::string_view raw, std::optional<std::string_view> protocol) {
  if (raw.empty()) return std::string();
  const std::string value = strip_tab_newline(raw);
  std::size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  // With a state override any character ends the port; no digits at all is a failure.
  if (digits == 0) return std::unexpected(type_error("invalid port " + value));
  std::string_view number(value.data(), digits);
  while (number.size() > 1 && number[0] == '0') number.remove_prefix(1);
  unsigned long port = 0;
  // A number too large for unsigned long is reported in ec; a smaller one above 65535 is caught by
  // the second test.
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), port);
  if (ec != std::errc() || port > 65535) return std::unexpected(type_error("invalid port " + value));
  if (protocol) {
    if (auto d = default_port(*protocol); d && *d == port) return std::string();
  }
  return std::to_string(port);
}

// Encodes the path and resolves its dot segments in one walk. "/a/./b/.." collects "a", skips ".",
// adds "b", drops it again and adds an empty last segment, giving "/a/".
Canon canonicalize_pathname(std::string_view raw) {
  if (raw.empty()) return std::string();
  const bool leading_slash = raw[0] == '/';
  // Without a leading slash the walk gets "/-" in front, and two characters are cut off again at
  // the end, so "foo" runs as "/-foo" and returns as "foo". The "-" also keeps a first ".." from
  // being taken as a dot segment, since it becomes "-..".
  std::string value = (leading_slash ? std::string() : std::string("/-")) + strip_tab_newline(raw);
  // Path state of a non-special address with a state override: "?" and "#" are path characters.
  std::vector<std::string> path;
  std::string buffer;
  std::size_t i = value[0] == '/' ? 1 : 0;
  // Goes one step past the last character, so that the final segment is closed by the same branch
  // as those before a slash.
  for (;; ++i) {
    const bool eof = i >= value.size();
    if (eof || value[i] == '/') {
      if (is_double_dot(buffer)) {
        // At the root there is nothing to drop, so "/../a" gives "/a".
        if (!path.empty()) path.pop_back();
        if (eof) path.emplace_back();
      } else if (is_single_dot(buffer)) {
        // The empty segment keeps the trailing slash: "/a/." gives "/a/".
        if (eof) path.emplace_back();
      } else {
        path.push_back(buffer);
      }
      buffer.clear();
      if (eof) break;
      continue;
    }
    percent_encode_append(buffer, std::string_view(&value[i], 1), EncodeSet::path);
  }
  std::string out;
  for (const auto& s : path) out += "/" + s;
  if (!leading_slash) out = out.size() >= 2 ? out.substr(2) : std::string();
  return out;
}

// An opaque path has no segments, so slashes and dots are left alone.
Canon canonicalize_opaque_pathname(std::string_view raw) {
  if (raw.empty()) return std::string();
  std::string out;
  percent_encode_append(out, strip_tab_newline(raw), EncodeSet::c0_control);
  return out;
}

Canon canonicalize_search(std::string_view raw) {
  if (raw.empty()) return std::string();
  std::string out;
  percent_encode_append(out, strip_tab_newline(raw), EncodeSet::query);
  return out;
}

Canon canonicalize_hash(std::string_view raw) {
  if (raw.empty()) return std::string();
  std::string out;
  percent_encode_append(out, strip_tab_newline(raw), EncodeSet::fragment);
  return out;
}

namespace {

// A pattern can also escape its first slash or open a group with it, so "\/a" and "{/a}" count as
// absolute for kPattern but not for kUrl.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::kUrl) return false;
  if (input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

std::string base_string(std::string_view input, InitType type) {
  return type == InitType::kPattern ? escape_pattern_string(input) : std::string(input);
}

}  // namespace

PatternResult<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                           const UrlPatternInit* defaults) {
  UrlPatternInit result;
  if (defaults) result = *defaults;
  result.base_url.reset();
  std::optional<Url> base;
  if (init.base_url) {
    base = parse_url(*init.base_url);
    if (!base) return std::unexpected(type_error("invalid base URL " + *init.base_url));
    if (!init.protocol) result.protocol = base_string(base->scheme, type);
    // User name and password are inherited for kUrl only, so a pattern is not tied to the
    // credentials in its base.
    if (type != InitType::kPattern && !init.protocol && !init.hostname && !init.port && !init.username)
      result.username = base_string(base->username, type);
    if (type != InitType::kPattern && !init.protocol && !init.hostname && !init.port &&
        !init.username && !init.password)
      result.password = base_string(base->password, type);
    // A part the base lacks is inherited as an empty text, not left absent, so it still replaces
    // the default. The port, search and hash below do the same.
    if (!init.protocol && !init.hostname)
      result.hostname = base_string(base->host ? base->host->text : std::string(), type);
    if (!init.protocol && !init.hostname && !init.port)
      result.port = base->port ? std::to_string(*base->port) : std::string();
    if (!init.protocol && !init.hostname && !init.port && !init.pathname)
      result.pathname = base_string(serialize_path(*base), type);
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search)
      result.search = base_string(base->query.value_or(""), type);
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search && !init.hash)
      result.hash = base_string(base->fragment.value_or(""), type);
  }
  const bool pattern = type == InitType::kPattern;
  if (init.protocol) {
    std::string v = *init.protocol;
    if (!v.empty() && v.back() == ':') v.pop_back();
    if (pattern) {
      result.protocol = v;
    } else {
      auto c = canonicalize_protocol(v);
      if (!c) return std::unexpected(c.error());
      result.protocol = *c;
    }
  }
  // An absent member leaves the default or inherited value in place. Pattern text skips the
  // canonicalizer, which would refuse or encode its syntax, such as the colon in the hostname
  // ":sub".
  auto apply = [&](const std::optional<std::string>& in, std::optional<std::string>& out,
                   auto&& canon) -> std::expected<void, UrlPatternError> {
    if (!in) return {};
    if (pattern) {
      out = *in;
      return {};
    }
    auto c = canon(*in);
    if (!c) return std::unexpected(c.error());
    out = *c;
    return {};
  };
  if (auto r = apply(init.username, result.username, canonicalize_username); !r) return std::unexpected(r.error());
  if (auto r = apply(init.password, result.password, canonicalize_password); !r) return std::unexpected(r.error());
  if (auto r = apply(init.hostname, result.hostname, canonicalize_hostname); !r) return std::unexpected(r.error());
  // Read after the protocol step, so it may be the given, the inherited or the default one.
  const std::optional<std::string> protocol = result.protocol;
  if (auto r = apply(init.port, result.port,
                     [&](std::string_view v) {
                       return canonicalize_port(v, protocol ? std::optional<std::string_view>(*protocol)
                                                            : std::nullopt);
                     });
      !r)
    return std::unexpected(r.error());
  if (init.pathname) {
    // A relative path replaces what follows the last slash of the base path: "c" on "/a/b" becomes
    // "/a/c". This must come before canonicalizing, which for an https address then turns
    // "/a/../x" into "/x".
    std::string p = *init.pathname;
    if (base && base->has_opaque_path == false && !is_absolute_pathname(p, type)) {
      std::string base_path = base_string(serialize_path(*base), type);
      if (auto slash = base_path.rfind('/'); slash != std::string::npos)
        p = base_path.substr(0, slash + 1) + p;
    }
    if (pattern) {
      result.pathname = p;
    } else {
      // An absent or empty protocol is handled like a special scheme.
      const std::string proto = result.protocol.value_or("");
      auto c = (proto.empty() || is_special_scheme(proto)) ? canonicalize_pathname(p)
                                                           : canonicalize_opaque_pathname(p);
      if (!c) return std::unexpected(c.error());
      result.pathname = *c;
    }
  }
  if (init.search) {
    std::string v = *init.search;
    if (!v.empty() && v.front() == '?') v.erase(0, 1);
    if (pattern) {
      result.search = v;
    } else {
      auto c = canonicalize_search(v);
      if (!c) return std::unexpected(c.error());
      result.search = *c;
    }
  }
  if (init.hash) {
    std::string v = *init.hash;
    if (!v.empty() && v.front() == '#') v.erase(0, 1);
    if (pattern) {
      result.hash = v;
    } else {
      auto c = canonicalize_hash(v);
      if (!c) return std::unexpected(c.error());
      result.hash = *c;
    }
  }
  return result;
}

}  // namespace brelvik::url::pattern_detail
