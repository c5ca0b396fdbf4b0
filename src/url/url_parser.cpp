/*
 * Turns address text into a Url with a state machine that reads one byte at a time, and tells
 * which schemes are special and what port they default to. parse_url has preprocess repair and
 * strip the text, then runs a single loop in which a state uses the current byte, steps back so
 * that the next state reads it again, or gives up with an empty result. Text whose meaning is
 * still open, such as a host that may prove to be credentials, waits in a shared buffer until a
 * delimiter settles it. Dot segments are resolved as each segment ends, so they are not stored.
 */
#include <cstddef>

#include "text/unicode.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace brelvik::url {
namespace {

// The scheme picks the route: file goes to the file states, other special schemes to the
// slash-skipping states, the rest to path_or_authority or, without a '/', to opaque_path. No route
// leads back to an earlier state, so stepping back in the text cannot make the loop run forever.
enum class State {
  scheme_start,
  scheme,
  special_authority_slashes,
  special_authority_ignore_slashes,
  path_or_authority,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// Lies outside the range of a byte. Bytes must go through unsigned char before they are compared,
// since a signed 0xFF would also be -1.
constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

bool is_valid_utf8(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return true;
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const auto d = text::decode_one(s, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

// Only a is lowered, so b must be given in lower case.
bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || ieq(s, "%2e"); }
// Percent-encoded dots count as dots: "%2E." climbs one segment just as ".." does.
bool is_double_dot(std::string_view s) {
  return s == ".." || ieq(s, ".%2e") || ieq(s, "%2e.") || ieq(s, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}
void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 &&
      is_normalized_windows_drive_letter(url.path[0])) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

// Repairs the encoding first, then trims both ends, then drops tabs and line ends, so the state
// machine sees neither bad UTF-8 nor stray line breaks.
std::string preprocess(std::string_view raw) {
  std::string decoded;
  if (!is_valid_utf8(raw)) {
    decoded = text::decode_utf8_lossy(raw);
    // raw now views decoded, which therefore has to outlive this block until the copy below is
    // finished.
    raw = decoded;
  }
  std::size_t begin = 0, end = raw.size();
  while (begin < end && static_cast<unsigned char>(raw[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(raw[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char c = raw[i];
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

}  // namespace

// Compares exactly, so the scheme must already be in lower case, as the scheme state stores it.
bool is_special_scheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

// "file" is special and still has no default port, so the result must be checked even after
// is_special_scheme said yes.
std::optional<std::uint16_t> default_port(std::string_view s) {
  if (s == "http" || s == "ws") return 80;
  if (s == "https" || s == "wss") return 443;
  if (s == "ftp") return 21;
  return std::nullopt;
}

std::optional<Url> parse_url(std::string_view raw) {
  const std::string input = preprocess(raw);
  const std::size_t n = input.size();
  Url url;
  bool special = false;
  State state = State::scheme_start;
  // Shared by the states. Each one hands it on empty, except file_host, which leaves a drive
  // letter in it for the path state.
  std::string buffer;
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  // Signed so that "pointer - 1" before the start is representable.
  std::ptrdiff_t pointer = 0;
  const auto size = static_cast<std::ptrdiff_t>(n);
  // The text after the current character. The bounds test is needed because substr throws when its
  // start lies beyond the end.
  auto remaining = [&]() -> std::string_view {
    const std::ptrdiff_t from = pointer + 1;
    return from >= size ? std::string_view{} : std::string_view(input).substr(static_cast<std::size_t>(from));
  };

  // The increment runs after every state, so "--pointer" means "read this character again in the
  // next state" and "++pointer" skips one more.
  for (;; ++pointer) {
    const int c = pointer < size ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)])
                                 : kEof;
    switch (state) {
      case State::scheme_start:
        if (is_alpha(c)) {
          buffer.push_back(lower(c));
          state = State::scheme;
        } else {
          return std::nullopt;  // a relative reference needs a base
        }
        break;

      case State::scheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(lower(c));
        } else if (c == ':') {
          url.scheme = std::move(buffer);
          // A moved-from string has an unspecified value, so it is cleared before the next state
          // appends to it.
          buffer.clear();
          special = is_special_scheme(url.scheme);
          if (url.scheme == "file") {
            state = State::file;
          } else if (special) {
            state = State::special_authority_slashes;
          } else if (remaining().starts_with('/')) {
            state = State::path_or_authority;
            ++pointer;
          } else {
            url.has_opaque_path = true;
            state = State::opaque_path;
          }
        } else {
          return std::nullopt;
        }
        break;

      case State::special_authority_slashes:
        state = State::special_authority_ignore_slashes;
        if (c == '/' && remaining().starts_with('/')) {
          ++pointer;
        } else {
          --pointer;
        }
        break;

      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = State::authority;
          --pointer;
        }
        break;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          --pointer;
        }
        break;

      case State::authority:
        if (c == '@') {
          // A second '@' shows that the first belonged to the credentials, so it is put back in
          // encoded form: for "a@b@h" the buffer becomes "%40b" and is added behind "a".
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char b : buffer) {
            // Only the first ':' splits name from password. The flag outlives this loop, so later
            // colons are password text, even after another '@'.
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            percent_encode_append(password_token_seen ? url.password : url.username,
                                  std::string_view(&b, 1), EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::host;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::host:
        // Inside brackets a ':' belongs to an IPv6 address and does not start a port.
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          auto host = parse_host(buffer, special ? HostRules::special : HostRules::opaque);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          // Only special schemes are refused here; for others the empty text is left to
          // parse_host. A ':' with nothing before it fails for every scheme, in the branch above.
          if (special && buffer.empty()) return std::nullopt;
          auto host = parse_host(buffer, special ? HostRules::special : HostRules::opaque);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::path_start;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::port:
        if (is_digit(c)) {
          buffer.push_back(static_cast<char>(c));
          // Leading zeros are allowed, so only the value counts.
          std::size_t first = buffer.find_first_not_of('0');
          // At most five significant digits pass, so the value computed below stays under 100000
          // and cannot overflow.
          if (first != std::string::npos && buffer.size() - first > 5) return std::nullopt;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            unsigned long value = 0;
            for (char d : buffer) value = value * 10 + static_cast<unsigned long>(d - '0');
            if (value > 65535) return std::nullopt;
            const auto port = static_cast<std::uint16_t>(value);
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = port;
            }
            buffer.clear();
          }
          state = State::path_start;
          --pointer;
        } else {
          return std::nullopt;
        }
        break;

      case State::file:
        // A file address has a host even when none is written; the default Host stands for that
        // case.
        url.host = Host{};
        if (c == '/' || c == '\\') {
          state = State::file_slash;
        } else {
          state = State::path;
          --pointer;
        }
        break;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
        } else {
          state = State::path;
          --pointer;
        }
        break;

      case State::file_host:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            // Kept in the buffer: the path state takes it as the first segment.
            state = State::path;
          } else if (buffer.empty()) {
            url.host = Host{};
            state = State::path_start;
          } else {
            auto host = parse_host(buffer, HostRules::special);
            if (!host) return std::nullopt;
            if (host->text == "localhost") host = Host{};
            url.host = std::move(*host);
            buffer.clear();
            state = State::path_start;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::path_start:
        if (special) {
          state = State::path;
          if (c != '/' && c != '\\') --pointer;
        } else if (c == '?') {
          url.query.emplace();
          state = State::query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::fragment;
        } else if (c != kEof) {
          state = State::path;
          if (c != '/') --pointer;
        }
        break;

      case State::path:
        if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special && c == '\\');
          // A dot segment at the very end leaves an empty segment, which stands for the trailing
          // slash: "/a/.." becomes [""], and "/a/../b" becomes ["b"].
          if (is_double_dot(buffer)) {
            shorten_path(url);
            if (!slash) url.path.emplace_back();
          } else if (is_single_dot(buffer) && !slash) {
            url.path.emplace_back();
          } else if (!is_single_dot(buffer)) {
            // Only the first segment can be a drive, so "C|" is normalised there and nowhere else.
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            url.path.push_back(std::move(buffer));
          }
          buffer.clear();
          if (c == '?') {
            url.query.emplace();
            state = State::query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = State::fragment;
          }
        } else if (in_encode_set(static_cast<unsigned char>(c), EncodeSet::path)) {
          const char b = static_cast<char>(c);
          percent_encode_append(buffer, std::string_view(&b, 1), EncodeSet::path);
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::opaque_path:
        if (c == '?') {
          url.query.emplace();
          state = State::query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::fragment;
        } else if (c == ' ') {
          // A space before the query or fragment would be lost to trimming on reparse.
          const std::string_view rest = remaining();
          if (rest.starts_with('?') || rest.starts_with('#')) {
            url.opaque_path += "%20";
          } else {
            url.opaque_path.push_back(' ');
          }
        } else if (c != kEof) {
          const char b = static_cast<char>(c);
          percent_encode_append(url.opaque_path, std::string_view(&b, 1), EncodeSet::c0_control);
        }
        break;

      case State::query:
        if (c == kEof || c == '#') {
          percent_encode_append(*url.query, buffer,
                                special ? EncodeSet::special_query : EncodeSet::query);
          buffer.clear();
          if (c == '#') {
            url.fragment.emplace();
            state = State::fragment;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::fragment:
        // Everything up to the end belongs to the fragment, including further '#' and '?'.
        if (c != kEof) {
          const char b = static_cast<char>(c);
          percent_encode_append(*url.fragment, std::string_view(&b, 1), EncodeSet::fragment);
        }
        break;
    }
    if (pointer >= size) break;
  }
  return url;
}

}  // namespace brelvik::url
