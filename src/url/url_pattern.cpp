/*
 * Compiles URL patterns, which mix literal text, wildcards, named groups and regular expressions,
 * and matches them against addresses split into components. ConstructorParser cuts a single
 * pattern string into one pattern per component. create_from_init has these processed, fills gaps
 * with "*" and compiles each one: Tokenizer makes tokens, PatternParser turns them into parts, and
 * generate_pattern_string writes the parts back as text. The protocol must be compiled before the
 * pathname, because whether it can match a special scheme decides how the pathname is split and
 * encoded. Errors are returned as unexpected values through every layer.
 */
#include "url/url_pattern.h"

#include "text/unicode.h"
#include "url/url.h"
#include "url/url_pattern_canonical.h"

namespace brelvik::url {

using pattern_detail::type_error;

// kHash leaves the switch and shares the final return, so every path yields a reference.
std::optional<std::string>& UrlPatternInit::operator[](UrlComponent c) {
  switch (c) {
    case UrlComponent::kProtocol: return protocol;
    case UrlComponent::kUsername: return username;
    case UrlComponent::kPassword: return password;
    case UrlComponent::kHostname: return hostname;
    case UrlComponent::kPort: return port;
    case UrlComponent::kPathname: return pathname;
    case UrlComponent::kSearch: return search;
    case UrlComponent::kHash: break;
  }
  return hash;
}

// The overload called here only selects a member and writes nothing, and the reference it gives
// becomes const again on return.
const std::optional<std::string>& UrlPatternInit::operator[](UrlComponent c) const {
  return const_cast<UrlPatternInit&>(*this)[c];
}

namespace {

// ---- Tokenizer ------------------------------------------------------------------------------

enum class TokenType { kOpen, kClose, kRegexp, kName, kChar, kEscapedChar, kOtherModifier,
                       kAsterisk, kEnd, kInvalidChar };

// value leaves out the syntax around it while index includes it: for ":id" the value is "id" and
// index points at the ':'. An escaped character likewise has its bare text as value and the
// backslash's offset as index.
struct Token {
  TokenType type = TokenType::kInvalidChar;
  std::size_t index = 0;  // byte offset of the token's first code point
  std::string value;
};

enum class Policy { kStrict, kLenient };

bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Identifier characters of the script language. Outside ASCII a letter-like code point counts;
// symbols, punctuation, emoji and U+FFFD do not.
bool is_non_ascii_identifier(char32_t c, bool first) {
  // Both of these tests must come before the range checks, because 0x200C, 0x200D, 0x2118 and
  // 0x212E lie inside the block that is rejected as a whole further down.
  if (c == 0x200C || c == 0x200D) return !first;
  if (c == 0x2118 || c == 0x212E || c == 0x309B || c == 0x309C) return true;
  if (c < 0xAA) return false;
  if (c == 0xD7 || c == 0xF7 || c == 0xFFFD || c == 0xFEFF) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;   // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;   // CJK punctuation
  if (c >= 0xE000 && c <= 0xF8FF) return false;   // private use
  if (c >= 0xFE00 && c <= 0xFE0F) return !first;  // variation selectors
  if (c >= 0x1F000 && c <= 0x1FAFF) return false; // emoji and pictographs
  if (c >= 0x0300 && c <= 0x036F) return !first;  // combining marks
  return true;
}

// A digit cannot come first, so in "localhost:8080" the ':' starts no name, while ":v2" is the
// name "v2".
bool is_name_code_point(char32_t c, bool first) {
  if (c < 0x80) {
    if (is_ascii_alpha(c) || c == '$' || c == '_') return true;
    return !first && c >= '0' && c <= '9';
  }
  return is_non_ascii_identifier(c, first);
}

// index_ is where the current token starts, next_ is the offset just past the code point last
// decoded into cp_. add stores a token and moves index_ on, so each branch of run has to end in
// add, directly or through error, or the loop would not advance. The tokens are moved out at the
// end, so one object serves one run.
class Tokenizer {
 public:
  Tokenizer(std::string_view input, Policy policy) : input_(input), policy_(policy) {}

  PatternResult<std::vector<Token>> run() {
    while (index_ < input_.size()) {
      seek(index_);
      if (cp_ == '*') { add_default(TokenType::kAsterisk); continue; }
      if (cp_ == '+' || cp_ == '?') { add_default(TokenType::kOtherModifier); continue; }
      if (cp_ == '\\') {
        // A backslash at the very end has nothing to escape.
        if (next_ >= input_.size()) {
          if (auto r = error(next_, index_); !r) return std::unexpected(r.error());
          continue;
        }
        // advance moves next_ past the escaped character, so its start is saved first.
        std::size_t escaped = next_;
        advance();
        add(TokenType::kEscapedChar, next_, escaped, next_ - escaped);
        continue;
      }
      if (cp_ == '{') { add_default(TokenType::kOpen); continue; }
      if (cp_ == '}') { add_default(TokenType::kClose); continue; }
      if (cp_ == ':') {
        // next_ has already passed the code point that ends the name, so pos marks the end
        // instead. For ":id/" at offset 0, start is 1 and pos stops at 3, which gives "id" and
        // leaves the '/' for the next token.
        std::size_t pos = next_, start = pos;
        while (pos < input_.size()) {
          seek(pos);
          if (!is_name_code_point(cp_, pos == start)) break;
          pos = next_;
        }
        if (pos <= start) {
          if (auto r = error(start, index_); !r) return std::unexpected(r.error());
          continue;
        }
        add(TokenType::kName, pos, start, pos - start);
        continue;
      }
      if (cp_ == '(') {
        if (auto r = regexp(); !r) return std::unexpected(r.error());
        continue;
      }
      add_default(TokenType::kChar);
    }
    // The end token has the input's length as its index, so a component that runs to the end can
    // be cut like any other.
    add(TokenType::kEnd, index_, index_, 0);
    return std::move(tokens_);
  }

 private:
  void seek(std::size_t i) {
    next_ = i;
    advance();
  }
  void advance() {
    auto d = text::decode_one(input_, next_);
    cp_ = d.cp;
    next_ += d.length;
  }
  void add(TokenType type, std::size_t next_position, std::size_t value_position, std::size_t length) {
    tokens_.push_back({type, index_, std::string(input_.substr(value_position, length))});
    index_ = next_position;
  }
  void add_default(TokenType type) { add(type, next_, index_, next_ - index_); }
  // Success means that lenient mode stored the bad piece as a token and that scanning resumes at
  // next_position.
  std::expected<void, UrlPatternError> error(std::size_t next_position, std::size_t value_position) {
    if (policy_ == Policy::kStrict)
      return std::unexpected(type_error("invalid pattern at offset " + std::to_string(index_)));
    add(TokenType::kInvalidChar, next_position, value_position, next_position - value_position);
    return {};
  }

  // Looks for the ')' that closes the group. The body must be ASCII, must not be empty and must
  // not begin with '?'. An inner '(' has to be followed by '?', so "(a(b))" is refused while
  // "(a(?:b))" passes; a plain inner group would add a capture that no part accounts for.
  std::expected<void, UrlPatternError> regexp() {
    int depth = 1;
    std::size_t pos = next_, start = pos;
    bool failed = false;
    while (pos < input_.size()) {
      seek(pos);
      if (cp_ >= 0x80 || (pos == start && cp_ == '?')) { failed = true; break; }
      if (cp_ == '\\') {
        if (next_ >= input_.size()) { failed = true; break; }
        // The character behind a backslash is skipped unread, so an escaped parenthesis does not
        // change the depth.
        advance();
        if (cp_ >= 0x80) { failed = true; break; }
        pos = next_;
        continue;
      }
      if (cp_ == ')') {
        if (--depth == 0) { pos = next_; break; }
      } else if (cp_ == '(') {
        ++depth;
        if (next_ >= input_.size()) { failed = true; break; }
        // Only a look ahead: next_ is put back so that the loop reads the '?' as an ordinary
        // character.
        std::size_t temp = next_;
        advance();
        if (cp_ != '?') { failed = true; break; }
        next_ = temp;
      }
      pos = next_;
    }
    // pos lies behind the ')', so the body has pos - start - 1 bytes: for "(ab)" at offset 0 that
    // is 4 - 1 - 1 = 2. If the scan fails in lenient mode, only the '(' becomes an invalid token
    // and the text after it is tokenised afresh.
    if (failed || depth != 0 || pos - start - 1 == 0) return error(start, index_);
    add(TokenType::kRegexp, pos, start, pos - start - 1);
    return {};
  }

  std::string_view input_;
  Policy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_ = 0;
  char32_t cp_ = 0;
};

// ---- Pattern parser -------------------------------------------------------------------------

struct Options {
  std::string delimiter;  // "" or one ASCII character
  std::string prefix;
  bool ignore_case = false;
};

using Encoder = std::function<PatternResult<std::string>(std::string_view)>;

// Puts a backslash before characters with a meaning in regular expressions, so that a delimiter
// such as "." stands for itself.
std::string escape_regexp(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// One or more characters other than the delimiter, as few as possible: "[^\/]+?" for "/". Without
// a delimiter it becomes "[^]+?", which in the script language's regular expressions accepts any
// character.
std::string segment_wildcard_regexp(const Options& o) { return "[^" + escape_regexp(o.delimiter) + "]+?"; }
constexpr std::string_view kFullWildcard = ".*";

// Turns tokens into parts. Literal text collects in pending_ and becomes a part only when a group
// or the end follows, so neighbouring characters form one part. The options are held by reference
// and must outlive the parser, and since index_ and parts_ are not reset, an object is good for
// one parse.
class PatternParser {
 public:
  PatternParser(const Options& o, Encoder encode)
      : options_(o), encode_(std::move(encode)), segment_(segment_wildcard_regexp(o)) {}

  PatternResult<std::vector<PatternPart>> parse(std::string_view input) {
    auto tokens = Tokenizer(input, Policy::kStrict).run();
    if (!tokens) return std::unexpected(tokens.error());
    tokens_ = std::move(*tokens);
    while (index_ < tokens_.size()) {
      // The order matters: a plain character directly before a name or group may be its prefix, so
      // it is taken first and sorted out afterwards.
      const Token* char_token = try_consume(TokenType::kChar);
      const Token* name_token = try_consume(TokenType::kName);
      const Token* re = try_consume_regexp_or_wildcard(name_token);
      if (name_token || re) {
        std::string prefix = char_token ? char_token->value : std::string();
        // Only the configured prefix joins the group. With "/" as prefix, "/:id" becomes one part
        // with the prefix "/", whereas "/a-:id" becomes the fixed text "/a-" and a group without a
        // prefix.
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_ += prefix;
          prefix.clear();
        }
        // Text read before the group must become a part before it, or the order of the parts would
        // change.
        if (auto r = flush_pending(); !r) return std::unexpected(r.error());
        const Token* modifier = try_consume_modifier();
        if (auto r = add_part(prefix, name_token, re, "", modifier); !r) return std::unexpected(r.error());
        continue;
      }
      // A character taken above that introduced no group is literal text. Escaped characters come
      // in only here, so they never serve as a prefix: in "\/:id" the slash stays fixed text.
      const Token* fixed = char_token ? char_token : try_consume(TokenType::kEscapedChar);
      if (fixed) {
        pending_ += fixed->value;
        continue;
      }
      // Braces allow any literal text around at most one group: "{/v:num.x}?" has the prefix "/v",
      // the name "num" and the suffix ".x", and the modifier covers all of it.
      if (try_consume(TokenType::kOpen)) {
        std::string prefix = consume_text();
        name_token = try_consume(TokenType::kName);
        re = try_consume_regexp_or_wildcard(name_token);
        std::string suffix = consume_text();
        if (!try_consume(TokenType::kClose)) return std::unexpected(type_error("expected '}'"));
        const Token* modifier = try_consume_modifier();
        if (auto r = add_part(prefix, name_token, re, suffix, modifier); !r) return std::unexpected(r.error());
        continue;
      }
      if (auto r = flush_pending(); !r) return std::unexpected(r.error());
      // Anything but the end is misplaced here, for example a '}' without a '{' or a '+' with
      // nothing to repeat.
      if (!try_consume(TokenType::kEnd)) return std::unexpected(type_error("unexpected pattern token"));
    }
    return std::move(parts_);
  }

 private:
  // The pointers handed out refer into tokens_, which therefore must not change during the loop in
  // parse.
  const Token* try_consume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }
  const Token* try_consume_modifier() {
    if (const Token* t = try_consume(TokenType::kOtherModifier)) return t;
    return try_consume(TokenType::kAsterisk);
  }
  // An asterisk is a wildcard only when no name or regular expression comes before it. In ":id*"
  // it is left in place for try_consume_modifier.
  const Token* try_consume_regexp_or_wildcard(const Token* name) {
    const Token* t = try_consume(TokenType::kRegexp);
    if (!name && !t) t = try_consume(TokenType::kAsterisk);
    return t;
  }
  std::string consume_text() {
    std::string out;
    while (true) {
      const Token* t = try_consume(TokenType::kChar);
      if (!t) t = try_consume(TokenType::kEscapedChar);
      if (!t) break;
      out += t->value;
    }
    return out;
  }
  // Encodes the whole run at once, so that an encoder sees "example" and not seven separate
  // letters.
  std::expected<void, UrlPatternError> flush_pending() {
    if (pending_.empty()) return {};
    auto encoded = encode_(pending_);
    if (!encoded) return std::unexpected(encoded.error());
    pending_.clear();
    PatternPart p;
    p.type = PatternPart::Type::kFixedText;
    p.value = std::move(*encoded);
    parts_.push_back(std::move(p));
    return {};
  }
  std::expected<void, UrlPatternError> add_part(const std::string& prefix, const Token* name_token,
                                                const Token* re, const std::string& suffix,
                                                const Token* modifier_token) {
    using M = PatternPart::Modifier;
    M modifier = M::kNone;
    if (modifier_token) {
      if (modifier_token->value == "?") modifier = M::kOptional;
      else if (modifier_token->value == "*") modifier = M::kZeroOrMore;
      else if (modifier_token->value == "+") modifier = M::kOneOrMore;
    }
    // Braces without a group or modifier have no effect, so the text of "a{b}c" flows together
    // into "abc". With a modifier the text must stay a part of its own, as below.
    if (!name_token && !re && modifier == M::kNone) {
      pending_ += prefix;
      return {};
    }
    if (auto r = flush_pending(); !r) return r;
    if (!name_token && !re) {
      // "{}?" matches nothing in particular and leaves no part.
      if (prefix.empty()) return {};
      auto encoded = encode_(prefix);
      if (!encoded) return std::unexpected(encoded.error());
      PatternPart p;
      p.type = PatternPart::Type::kFixedText;
      p.value = std::move(*encoded);
      p.modifier = modifier;
      parts_.push_back(std::move(p));
      return {};
    }
    std::string regexp_value;
    if (!re) regexp_value = segment_;
    else if (re->type == TokenType::kAsterisk) regexp_value = std::string(kFullWildcard);
    else regexp_value = re->value;
    PatternPart p;
    p.type = PatternPart::Type::kRegexp;
    // A regular expression that spells out a wildcard is stored as that wildcard, so "(.*)" and
    // "*" give the same kind of part. value is then empty, because the type says it all.
    if (regexp_value == segment_) {
      p.type = PatternPart::Type::kSegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcard) {
      p.type = PatternPart::Type::kFullWildcard;
      regexp_value.clear();
    }
    // Unnamed groups are numbered from 0. A written name cannot begin with a digit, so the two
    // kinds never clash.
    std::string name;
    if (name_token) name = name_token->value;
    else name = std::to_string(next_numeric_name_++);
    // Fixed parts have an empty name and this one is not empty, so only groups can collide.
    for (const PatternPart& other : parts_)
      if (other.name == name) return std::unexpected(type_error("duplicate group name " + name));
    auto encoded_prefix = encode_(prefix);
    if (!encoded_prefix) return std::unexpected(encoded_prefix.error());
    auto encoded_suffix = encode_(suffix);
    if (!encoded_suffix) return std::unexpected(encoded_suffix.error());
    p.value = std::move(regexp_value);
    p.modifier = modifier;
    p.name = std::move(name);
    p.prefix = std::move(*encoded_prefix);
    p.suffix = std::move(*encoded_suffix);
    parts_.push_back(std::move(p));
    return {};
  }

  const Options& options_;
  Encoder encode_;
  std::string segment_;
  std::vector<Token> tokens_;
  std::vector<PatternPart> parts_;
  std::string pending_;
  std::size_t index_ = 0;
  std::size_t next_numeric_name_ = 0;
};

// ---- Pattern string generation --------------------------------------------------------------

std::string modifier_text(PatternPart::Modifier m) {
  switch (m) {
    case PatternPart::Modifier::kZeroOrMore: return "*";
    case PatternPart::Modifier::kOptional: return "?";
    case PatternPart::Modifier::kOneOrMore: return "+";
    case PatternPart::Modifier::kNone: break;
  }
  return "";
}

char32_t first_code_point(std::string_view s) { return s.empty() ? 0 : text::decode_one(s, 0).cp; }

// Writes parts back as pattern text. Joined naively, neighbouring parts could be read differently,
// so the checks on prev and next decide where braces, a backslash or a longer spelling keep them
// apart.
std::string generate_pattern_string(const std::vector<PatternPart>& parts, const Options& options) {
  using T = PatternPart::Type;
  using M = PatternPart::Modifier;
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const PatternPart& part = parts[i];
    const PatternPart* prev = i > 0 ? &parts[i - 1] : nullptr;
    const PatternPart* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
    if (part.type == T::kFixedText) {
      if (part.modifier == M::kNone) {
        result += pattern_detail::escape_pattern_string(part.value);
        continue;
      }
      result += "{" + pattern_detail::escape_pattern_string(part.value) + "}" + modifier_text(part.modifier);
      continue;
    }
    // A name starting with a digit was assigned by add_part, not written in the pattern, so it is
    // left out of the text.
    const bool custom_name = !part.name.empty() && !(part.name[0] >= '0' && part.name[0] <= '9');
    // Only the configured prefix can stand before a group without braces; a suffix always needs
    // them.
    bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    if (!needs_grouping && custom_name && part.type == T::kSegmentWildcard && part.modifier == M::kNone &&
        next && next->prefix.empty() && next->suffix.empty()) {
      // The name would swallow following text: the group "id" before "x" must be written "{:id}x",
      // since ":idx" is another name.
      if (next->type == T::kFixedText) {
        needs_grouping = is_name_code_point(first_code_point(next->value), false);
      } else {
        // An unnamed group right behind a name would be read as that name's regular expression, so
        // ":id" before "(\d+)" becomes "{:id}(\d+)".
        needs_grouping = !next->name.empty() && next->name[0] >= '0' && next->name[0] <= '9';
      }
    }
    // Text ending in the prefix character would lend it to the group. Fixed text "/" before a
    // group without a prefix is therefore written "/{:id}", not "/:id".
    if (!needs_grouping && part.prefix.empty() && prev && prev->type == T::kFixedText &&
        !prev->value.empty() && !options.prefix.empty() && prev->value.back() == options.prefix[0])
      needs_grouping = true;
    if (needs_grouping) result += "{";
    result += pattern_detail::escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == T::kRegexp) {
      result += "(" + part.value + ")";
    } else if (part.type == T::kSegmentWildcard && !custom_name) {
      result += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == T::kFullWildcard) {
      // A '*' directly after a name or an unmodified group would be read as its modifier. The
      // short form is used only where that cannot happen, otherwise "(.*)".
      if (!custom_name && (!prev || prev->type == T::kFixedText || prev->modifier != M::kNone ||
                           needs_grouping || !part.prefix.empty()))
        result += "*";
      else
        result += "(.*)";
    }
    // Keeps the suffix out of the name: the name "id" with the suffix "bar" is written
    // "{:id\bar}".
    if (part.type == T::kSegmentWildcard && custom_name && !part.suffix.empty() &&
        is_name_code_point(first_code_point(part.suffix), false))
      result += "\\";
    result += pattern_detail::escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier_text(part.modifier);
  }
  return result;
}

// The delimiter limits what a plain ":name" can match: one label of a hostname, one segment of a
// special pathname. Elsewhere it is empty and the group may run on to the end of the component.
Options options_for(UrlComponent which, bool ignore_case, bool special_pathname) {
  Options o;
  if (which == UrlComponent::kHostname) o.delimiter = ".";
  if (which == UrlComponent::kPathname && special_pathname) o.delimiter = o.prefix = "/";
  // The case switch applies to pathname, search and hash only.
  if (which == UrlComponent::kPathname || which == UrlComponent::kSearch || which == UrlComponent::kHash)
    o.ignore_case = ignore_case;
  return o;
}

// A '[' that is grouped or escaped, as in "{[" or "\[", still marks an address in brackets.
bool hostname_is_ipv6(std::string_view s) {
  if (s.size() < 2) return false;
  return s[0] == '[' || ((s[0] == '{' || s[0] == '\\') && s[1] == '[');
}

// Picks the function that brings literal text into the form it has in a parsed address.
// hostname_pattern is read only for the hostname, so other components may pass an empty text.
Encoder encoder_for(UrlComponent which, bool special_pathname, std::string_view hostname_pattern,
                    std::optional<std::string> protocol_for_port) {
  using namespace pattern_detail;
  switch (which) {
    case UrlComponent::kProtocol: return canonicalize_protocol;
    case UrlComponent::kUsername: return canonicalize_username;
    case UrlComponent::kPassword: return canonicalize_password;
    case UrlComponent::kHostname:
      if (hostname_is_ipv6(hostname_pattern)) return canonicalize_ipv6_hostname;
      return canonicalize_hostname;
    case UrlComponent::kPort:
      return [protocol_for_port](std::string_view v) {
        (void)protocol_for_port;
        return canonicalize_port(v, std::nullopt);
      };
    case UrlComponent::kPathname:
      if (special_pathname) return canonicalize_pathname;
      return canonicalize_opaque_pathname;
    case UrlComponent::kSearch: return canonicalize_search;
    case UrlComponent::kHash: break;
  }
  return canonicalize_hash;
}

// Declared ahead because ConstructorParser has to compile the protocol while it is still splitting
// the string.
PatternResult<CompiledComponent> compile_with(std::string_view input, UrlComponent which,
                                              const Options& options, Encoder encoder);

// Whether the protocol pattern matches one of the special schemes.
bool matches_special_scheme(const CompiledComponent& protocol) {
  // Asks the compiled pattern and not its text, so "http{s}?" counts as special because it matches
  // "http".
  for (std::string_view s : {"ftp", "file", "http", "https", "ws", "wss"})
    if (protocol.test(s)) return true;
  return false;
}

// ---- Constructor string parser --------------------------------------------------------------

enum class State { kInit, kProtocol, kAuthority, kUsername, kPassword, kHostname, kPort, kPathname,
                   kSearch, kHash, kDone };

class ConstructorParser {
 public:
  explicit ConstructorParser(std::string_view input) : input_(input) {}

  PatternResult<UrlPatternInit> parse() {
    auto tokens = Tokenizer(input_, Policy::kLenient).run();
    if (!tokens) return std::unexpected(tokens.error());
    tokens_ = std::move(*tokens);
    while (index_ < tokens_.size()) {
      // rewind and change_state place index_ themselves and set this to 0, so the shared step at
      // the end of the loop then moves nothing.
      increment_ = 1;
      if (tokens_[index_].type == TokenType::kEnd) {
        // No ':' marked a protocol, so the string is relative and its first token decides: "?q" is
        // the search "q", "/a" is the pathname "/a".
        if (state_ == State::kInit) {
          rewind();
          if (is_hash_prefix()) change_state(State::kHash, 1);
          else if (is_search_prefix()) change_state(State::kSearch, 1);
          else change_state(State::kPathname, 0);
          index_ += increment_;
          continue;
        }
        // Neither '@' nor a later component followed, so the whole authority is the hostname.
        if (state_ == State::kAuthority) {
          rewind_and_set(State::kHostname);
          index_ += increment_;
          continue;
        }
        change_state(State::kDone, 0);
        break;
      }
      // Delimiters within braces are pattern text, not boundaries: the '/' in "a{/b}" does not
      // start a pathname there. Only the token that closes the braces goes on to the switch, where
      // it matches no delimiter.
      if (tokens_[index_].type == TokenType::kOpen) {
        ++group_depth_;
        index_ += increment_;
        continue;
      }
      if (group_depth_ > 0) {
        if (tokens_[index_].type == TokenType::kClose) {
          --group_depth_;
        } else {
          index_ += increment_;
          continue;
        }
      }
      switch (state_) {
        case State::kInit:
          if (is_char(index_, ":")) rewind_and_set(State::kProtocol);
          break;
        case State::kProtocol:
          if (is_char(index_, ":")) {
            // Must come before change_state, which moves component_start_ and with it the text
            // this call cuts out. special_ then decides whether an authority follows even without
            // "//".
            if (auto r = compute_special_scheme(); !r) return std::unexpected(r.error());
            State next = State::kPathname;
            std::size_t skip = 1;
            if (is_char(index_ + 1, "/") && is_char(index_ + 2, "/")) {
              next = State::kAuthority;
              skip = 3;
            } else if (special_) {
              next = State::kAuthority;
            }
            change_state(next, skip);
          }
          break;
        case State::kAuthority:
          // Whether the text is credentials or a host is known only at the '@' or at the delimiter
          // after the host, so both cases go back and read it again under the right state.
          if (is_char(index_, "@")) rewind_and_set(State::kUsername);
          else if (is_char(index_, "/") || is_search_prefix() || is_hash_prefix())
            rewind_and_set(State::kHostname);
          break;
        case State::kUsername:
          if (is_char(index_, ":")) change_state(State::kPassword, 1);
          else if (is_char(index_, "@")) change_state(State::kHostname, 1);
          break;
        case State::kPassword:
          if (is_char(index_, "@")) change_state(State::kHostname, 1);
          break;
        case State::kHostname:
          // Counts brackets so that a ':' inside an IPv6 address does not start the port.
          if (is_char(index_, "[")) ++ipv6_depth_;
          else if (is_char(index_, "]")) --ipv6_depth_;
          else if (is_char(index_, ":") && ipv6_depth_ == 0) change_state(State::kPort, 1);
          else if (is_char(index_, "/")) change_state(State::kPathname, 0);
          else if (is_search_prefix()) change_state(State::kSearch, 1);
          else if (is_hash_prefix()) change_state(State::kHash, 1);
          break;
        case State::kPort:
          // The '/' belongs to the pathname and is not skipped, whereas '?' and '#' are dropped
          // from their components.
          if (is_char(index_, "/")) change_state(State::kPathname, 0);
          else if (is_search_prefix()) change_state(State::kSearch, 1);
          else if (is_hash_prefix()) change_state(State::kHash, 1);
          break;
        case State::kPathname:
          if (is_search_prefix()) change_state(State::kSearch, 1);
          else if (is_hash_prefix()) change_state(State::kHash, 1);
          break;
        case State::kSearch:
          if (is_hash_prefix()) change_state(State::kHash, 1);
          break;
        case State::kHash:
        case State::kDone:
          break;
      }
      index_ += increment_;
    }
    // A host without a port means the default port.
    if (result_.hostname && !result_.port) result_.port = "";
    return std::move(result_);
  }

 private:
  // Beyond the end this gives the end token, whose empty value equals no delimiter, so callers may
  // look two tokens ahead. A successful run always adds that token, so the list is never empty.
  const Token& safe_token(std::size_t i) const { return i < tokens_.size() ? tokens_[i] : tokens_.back(); }
  bool is_char(std::size_t i, std::string_view value) const {
    const Token& t = safe_token(i);
    if (t.value != value) return false;
    return t.type == TokenType::kChar || t.type == TokenType::kEscapedChar ||
           t.type == TokenType::kInvalidChar;
  }
  bool is_hash_prefix() const { return is_char(index_, "#"); }
  // The tokenizer marks an unescaped '?' as a modifier, so the token before it decides. In "/:id?"
  // it follows a name and makes it optional; in "/a?x" it follows a plain character and starts the
  // search.
  bool is_search_prefix() const {
    if (is_char(index_, "?")) return true;
    if (tokens_[index_].value != "?") return false;
    if (index_ == 0) return true;
    const Token& prev = safe_token(index_ - 1);
    return !(prev.type == TokenType::kName || prev.type == TokenType::kRegexp ||
             prev.type == TokenType::kClose || prev.type == TokenType::kAsterisk);
  }
  void rewind() {
    index_ = component_start_;
    increment_ = 0;
  }
  void rewind_and_set(State s) {
    rewind();
    state_ = s;
  }
  // Cuts the raw input between two token offsets instead of joining values, so that colons,
  // parentheses and escapes survive for the later compile.
  std::string make_component_string() const {
    const Token& token = tokens_[index_];
    const Token& start = safe_token(component_start_);
    return std::string(input_.substr(start.index, token.index - start.index));
  }
  // States without text of their own, such as kInit and kAuthority, give null and store nothing.
  std::optional<std::string>* slot(State s) {
    switch (s) {
      case State::kProtocol: return &result_.protocol;
      case State::kUsername: return &result_.username;
      case State::kPassword: return &result_.password;
      case State::kHostname: return &result_.hostname;
      case State::kPort: return &result_.port;
      case State::kPathname: return &result_.pathname;
      case State::kSearch: return &result_.search;
      case State::kHash: return &result_.hash;
      default: return nullptr;
    }
  }
  // Stores the finished component first, while index_ and component_start_ still enclose it, then
  // moves both behind the skipped delimiter tokens.
  void change_state(State next, std::size_t skip) {
    if (auto* s = slot(state_)) *s = make_component_string();
    auto in = [](State s, std::initializer_list<State> set) {
      for (State x : set)
        if (x == s) return true;
      return false;
    };
    if (state_ != State::kInit && next != State::kDone) {
      if (in(state_, {State::kProtocol, State::kAuthority, State::kUsername, State::kPassword}) &&
          in(next, {State::kPort, State::kPathname, State::kSearch, State::kHash}) && !result_.hostname)
        result_.hostname = "";
      if (in(state_, {State::kProtocol, State::kAuthority, State::kUsername, State::kPassword,
                      State::kHostname, State::kPort}) &&
          in(next, {State::kSearch, State::kHash}) && !result_.pathname)
        result_.pathname = special_ ? "/" : "";
      if (in(state_, {State::kProtocol, State::kAuthority, State::kUsername, State::kPassword,
                      State::kHostname, State::kPort, State::kPathname}) &&
          next == State::kHash && !result_.search)
        result_.search = "";
    }
    state_ = next;
    index_ += skip;
    component_start_ = index_;
    increment_ = 0;
  }
  std::expected<void, UrlPatternError> compute_special_scheme() {
    auto protocol = compile_with(make_component_string(), UrlComponent::kProtocol,
                                 options_for(UrlComponent::kProtocol, false, false),
                                 pattern_detail::canonicalize_protocol);
    if (!protocol) return std::unexpected(protocol.error());
    special_ = matches_special_scheme(*protocol);
    return {};
  }

  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t index_ = 0;
  std::size_t increment_ = 1;
  int group_depth_ = 0;
  int ipv6_depth_ = 0;
  bool special_ = false;
  State state_ = State::kInit;
};

}  // namespace

// ---- Compiling -------------------------------------------------------------------------------

namespace {

PatternResult<CompiledComponent> compile_with(std::string_view input, UrlComponent which,
                                              const Options& options, Encoder encoder) {
  PatternParser parser(options, std::move(encoder));
  auto parts = parser.parse(input);
  if (!parts) return std::unexpected(parts.error());
  return CompiledComponent::from_parts(std::move(*parts), generate_pattern_string(*parts, options),
                                       options.delimiter, options.ignore_case, which);
}

}  // namespace

PatternResult<UrlPatternInit> parse_constructor_string(std::string_view input) {
  return ConstructorParser(input).parse();
}

PatternResult<std::vector<PatternPart>> parse_pattern_string(std::string_view input, UrlComponent which,
                                                             bool ignore_case) {
  // No protocol is given here, so a pathname is always treated as split by "/".
  const Options o = options_for(which, ignore_case, true);
  return PatternParser(o, encoder_for(which, true, input, std::nullopt)).parse(input);
}

PatternResult<CompiledComponent> CompiledComponent::compile(std::string_view pattern, UrlComponent which,
                                                            const UrlPatternOptions& options) {
  return compile_with(pattern, which, options_for(which, options.ignore_case, true),
                      encoder_for(which, true, pattern, std::nullopt));
}

PatternResult<UrlPattern> UrlPattern::create(std::string_view input, std::optional<std::string_view> base_url,
                                             const UrlPatternOptions& options) {
  auto init = parse_constructor_string(input);
  if (!init) return std::unexpected(init.error());
  if (!base_url && !init->protocol)
    return std::unexpected(type_error("a relative pattern needs a base URL"));
  // The base is only recorded; process_init receives it together with the components.
  if (base_url) init->base_url = std::string(*base_url);
  return create_from_init(*init, options);
}

PatternResult<UrlPattern> UrlPattern::create(const UrlPatternInit& init, const UrlPatternOptions& options) {
  return create_from_init(init, options);
}

PatternResult<UrlPattern> UrlPattern::create_from_init(const UrlPatternInit& init,
                                                       const UrlPatternOptions& options) {
  auto processed = pattern_detail::process_init(init, pattern_detail::InitType::kPattern);
  if (!processed) return std::unexpected(processed.error());
  UrlPatternInit& p = *processed;
  // The cast relies on the enumerators running from 0 without gaps. After this loop every
  // component has a value, which the dereferences below need.
  for (std::size_t i = 0; i < kUrlComponentCount; ++i) {
    auto c = static_cast<UrlComponent>(i);
    if (!p[c]) p[c] = "*";
  }
  // Looks at the text, so only a literal protocol qualifies: "https" with port "443" gets an empty
  // port, matching parsed addresses, which leave out their default. "http{s}?" keeps the port as
  // written.
  if (is_special_scheme(*p.protocol)) {
    if (auto d = default_port(*p.protocol); d && *p.port == std::to_string(*d)) p.port = "";
  }
  UrlPattern out;
  // Compiles one component into the slot given by its enumerator, so that components_ has the same
  // order as UrlComponent.
  auto set = [&](UrlComponent c, const Options& o, Encoder e) -> std::expected<void, UrlPatternError> {
    auto compiled = compile_with(*p[c], c, o, std::move(e));
    if (!compiled) return std::unexpected(compiled.error());
    out.components_[static_cast<std::size_t>(c)] = std::move(*compiled);
    return {};
  };
  for (UrlComponent c : {UrlComponent::kProtocol, UrlComponent::kUsername, UrlComponent::kPassword,
                         UrlComponent::kHostname, UrlComponent::kPort}) {
    if (auto r = set(c, options_for(c, false, false), encoder_for(c, false, *p.hostname, p.protocol)); !r)
      return std::unexpected(r.error());
  }
  // Needs the compiled protocol from the loop above. For a protocol like "data" this is false, so
  // the pathname has no delimiter and ":x" can match across slashes.
  const bool special = matches_special_scheme(out.component(UrlComponent::kProtocol));
  for (UrlComponent c : {UrlComponent::kPathname, UrlComponent::kSearch, UrlComponent::kHash}) {
    if (auto r = set(c, options_for(c, options.ignore_case, special), encoder_for(c, special, "", std::nullopt)); !r)
      return std::unexpected(r.error());
  }
  return out;
}

bool UrlPattern::has_regexp_groups() const {
  for (const auto& c : components_)
    if (c.has_regexp_groups()) return true;
  return false;
}

// All components must match; the first that does not ends the test. url has to use the same index
// order as components_.
bool UrlPattern::test(const UrlComponents& url) const {
  for (std::size_t i = 0; i < kUrlComponentCount; ++i)
    if (!components_[i].test(url[i])) return false;
  return true;
}

// One component without a match discards the captures gathered so far, so a result always covers
// all components.
std::optional<UrlPatternResult> UrlPattern::exec(const UrlComponents& url) const {
  UrlPatternResult result;
  for (std::size_t i = 0; i < kUrlComponentCount; ++i) {
    auto m = components_[i].exec(url[i]);
    if (!m) return std::nullopt;
    result.components[i] = std::move(*m);
  }
  return result;
}

}  // namespace brelvik::url
