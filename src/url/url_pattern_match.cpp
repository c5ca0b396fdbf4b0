// Matching of compiled URL Pattern components. The standard states matching as a regular
// expression built from the parts; this is a small backtracking matcher over the same structure
// that tries alternatives in the order that expression would, so group values come out the same.
#include <limits>

#include "text/unicode.h"
#include "url/url_pattern.h"

namespace brelvik::url {

// One step of the compiled program that Matcher::seq walks; a vector of nodes is a sequence.
// Fields that a kind does not use keep their defaults, so read kind first.
struct MatchNode {
  enum class Kind : std::uint8_t { kLiteral, kChars, kGroup, kCapture };
  Kind kind = Kind::kLiteral;
  std::string text;            // kLiteral
  bool full = false;           // kChars: "." (any but line ends) instead of "not the delimiter"
  bool lazy = false;           // kChars: shortest first
  std::size_t min = 1, max = 1;  // kChars (min only) and kGroup repetition
  std::size_t capture = 0;     // kCapture
  std::vector<MatchNode> children;
};

namespace {

using Nodes = std::vector<MatchNode>;
constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

MatchNode literal(std::string text) {
  MatchNode n;
  n.kind = MatchNode::Kind::kLiteral;
  n.text = std::move(text);
  return n;
}
MatchNode group(std::size_t min, std::size_t max, Nodes children) {
  MatchNode n;
  n.kind = MatchNode::Kind::kGroup;
  n.min = min;
  n.max = max;
  n.children = std::move(children);
  return n;
}
MatchNode capture(std::size_t index, Nodes children) {
  MatchNode n;
  n.kind = MatchNode::Kind::kCapture;
  n.capture = index;
  n.children = std::move(children);
  return n;
}

// A continuation without allocation: a function pointer and the lambda it calls.
struct Cont {
  bool (*fn)(const void*, std::size_t);
  const void* ctx;
  bool operator()(std::size_t p) const { return fn(ctx, p); }
};
template <class F>
Cont cont(const F& f) {
  // Keeps only the address of the lambda, so the lambda must outlive the call that the Cont is
  // passed to. The callers below use named locals for this.
  return {[](const void* c, std::size_t p) { return (*static_cast<const F*>(c))(p); }, &f};
}

struct Matcher {
  std::string_view input;
  std::string_view delimiter;
  bool ignore_case;
  // Start and end offsets into input, by capture index; empty while the group has taken no part in
  // the match.
  std::vector<std::optional<std::pair<std::size_t, std::size_t>>> caps;
  // Shared by the whole match. Each seq call takes one, and once it is used up every further seq
  // fails, so the match answers no.
  int budget = 1 << 20;  // bounds pathological back-tracking

  // Needs pos to be at most input.size(), or the unsigned subtraction would wrap. Ignoring case
  // covers A to Z only.
  bool literal_at(std::size_t pos, std::string_view text) const {
    if (input.size() - pos < text.size()) return false;
    if (!ignore_case) return input.compare(pos, text.size(), text) == 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char a = input[pos + i], b = text[i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
      if (a != b) return false;
    }
    return true;
  }

  // Length of the code point at pos when the class admits it, else 0.
  std::size_t class_step(const MatchNode& n, std::size_t pos) const {
    if (pos >= input.size()) return 0;
    const auto d = text::decode_one(input, pos);
    // Only the first byte of the delimiter is compared, so it has to be a single ASCII character.
    // With an empty delimiter a segment wildcard admits every code point, line ends included.
    if (n.full) {
      if (d.cp == '\n' || d.cp == '\r' || d.cp == 0x2028 || d.cp == 0x2029) return 0;
    } else if (!delimiter.empty() && d.cp == static_cast<unsigned char>(delimiter[0])) {
      return 0;
    }
    return d.length;
  }

  // Matches the nodes from index i on, then calls k with the position reached. True means that all
  // that follows has matched too; false from k sends the search back to the next alternative.
  bool seq(const Nodes& nodes, std::size_t i, std::size_t pos, Cont k) {
    if (--budget < 0) return false;
    if (i == nodes.size()) return k(pos);
    const MatchNode& n = nodes[i];
    auto next = [&](std::size_t p) { return seq(nodes, i + 1, p, k); };
    switch (n.kind) {
      case MatchNode::Kind::kLiteral:
        return literal_at(pos, n.text) && next(pos + n.text.size());
      case MatchNode::Kind::kChars: {
        // Tries the rest before taking one more character. With two lazy wildcards around a
        // literal "-", the input "x-y-z" gives "x" to the first, and the second has to grow to
        // "y-z" to reach the end.
        if (n.lazy) {
          std::size_t p = pos, count = 0;
          while (true) {
            if (count >= n.min && next(p)) return true;
            std::size_t step = class_step(n, p);
            if (step == 0) return false;
            p += step;
            ++count;
          }
        }
        // ends[j] is the position after j characters. The loop runs from the longest run down to
        // min characters, and not at all if fewer were admitted.
        std::vector<std::size_t> ends{pos};
        for (std::size_t p = pos, step; (step = class_step(n, p)) != 0;) ends.push_back(p += step);
        for (std::size_t j = ends.size(); j-- > n.min;)
          if (next(ends[j])) return true;
        return false;
      }
      case MatchNode::Kind::kGroup:
        return repeat(n, 0, pos, cont(next));
      case MatchNode::Kind::kCapture: {
        // The capture is set before the rest runs and put back if the rest fails, so an abandoned
        // attempt leaves nothing in caps.
        auto after = [&](std::size_t end) {
          auto saved = caps[n.capture];
          caps[n.capture] = std::pair{pos, end};
          if (next(end)) return true;
          caps[n.capture] = saved;
          return false;
        };
        return seq(n.children, 0, pos, cont(after));
      }
    }
    return false;
  }

  // Greedy repetition; an iteration that consumes nothing ends it.
  bool repeat(const MatchNode& g, std::size_t count, std::size_t pos, Cont k) {
    if (count < g.max) {
      auto after = [&](std::size_t end) {
        // Without this, a child that can match nothing, such as a repeated full wildcard, would
        // recurse at the same position until the budget is gone. Iterations needed to reach min
        // may be empty.
        if (end == pos && count >= g.min) return false;
        return repeat(g, count + 1, end, k);
      };
      if (seq(g.children, 0, pos, cont(after))) return true;
    }
    return count >= g.min && k(pos);
  }
};

std::pair<std::size_t, std::size_t> bounds(PatternPart::Modifier m) {
  switch (m) {
    case PatternPart::Modifier::kOptional: return {0, 1};
    case PatternPart::Modifier::kZeroOrMore: return {0, kUnbounded};
    case PatternPart::Modifier::kOneOrMore: return {1, kUnbounded};
    case PatternPart::Modifier::kNone: break;
  }
  return {1, 1};
}

}  // namespace

PatternResult<CompiledComponent> CompiledComponent::from_parts(std::vector<PatternPart> parts,
                                                              std::string pattern_string,
                                                              std::string_view delimiter,
                                                              bool ignore_case, UrlComponent) {
  using T = PatternPart::Type;
  using M = PatternPart::Modifier;
  CompiledComponent c;
  c.pattern_string_ = std::move(pattern_string);
  c.segment_delimiter_ = std::string(delimiter);
  c.ignore_case_ = ignore_case;
  for (const PatternPart& p : parts)
    if (p.type == T::kRegexp) {
      c.has_regexp_groups_ = true;
      return std::unexpected(UrlPatternError{UrlPatternErrorKind::kUnsupported,
                                             "custom regular expression groups are not supported"});
    }

  Nodes program;
  std::size_t captures = 0;
  for (const PatternPart& p : parts) {
    if (p.type == T::kFixedText) {
      if (p.modifier == M::kNone) {
        program.push_back(literal(p.value));
      } else {
        auto [lo, hi] = bounds(p.modifier);
        program.push_back(group(lo, hi, {literal(p.value)}));
      }
      continue;
    }
    // Pushed in step with captures, so that group_names_[i] in exec names capture i.
    c.group_names_.push_back(p.name);
    MatchNode chars;
    chars.kind = MatchNode::Kind::kChars;
    chars.full = p.type == T::kFullWildcard;
    // A full wildcard is greedy and may be empty, like ".*"; a segment wildcard is lazy and needs
    // one character, like "[^/]+?".
    chars.lazy = !chars.full;
    chars.min = chars.full ? 0 : 1;
    const std::size_t index = captures++;
    const bool repeating = p.modifier == M::kZeroOrMore || p.modifier == M::kOneOrMore;
    auto [lo, hi] = bounds(p.modifier);
    if (p.prefix.empty() && p.suffix.empty()) {
      if (!repeating) {
        Nodes captured{capture(index, {chars})};
        // For an optional part the group lies outside the capture, so skipping it leaves the value
        // absent.
        if (p.modifier == M::kNone) program.push_back(std::move(captured[0]));
        else program.push_back(group(0, 1, std::move(captured)));
      } else {
        // Here the capture surrounds the repetition: it holds the whole run, and zero rounds give
        // an empty text instead of no value.
        program.push_back(capture(index, {group(lo, hi, {chars})}));
      }
      continue;
    }
    if (!repeating) {
      // Prefix and suffix stay out of the value but come and go with it. With prefix "/" and
      // kOptional, "/7" gives "7", and an empty input matches with no value.
      Nodes inner{literal(p.prefix), capture(index, {chars}), literal(p.suffix)};
      program.push_back(group(lo, hi, std::move(inner)));
      continue;
    }
    // Between rounds the suffix and prefix are part of the value; the outermost pair is not. With
    // prefix "/" and no suffix, "/a/b/c" matches the first slash, then "a", then the rounds "/b"
    // and "/c", so the value is "a/b/c".
    Nodes again{literal(p.suffix), literal(p.prefix), chars};
    Nodes captured{chars, group(0, kUnbounded, std::move(again))};
    Nodes whole{literal(p.prefix), capture(index, std::move(captured)), literal(p.suffix)};
    // The inner group already repeats, so the modifier only decides whether the whole may be
    // missing.
    program.push_back(group(p.modifier == M::kZeroOrMore ? 0 : 1, 1, std::move(whole)));
  }
  c.capture_count_ = captures;

  // The shortcut compares bytes, so it is ruled out when case is ignored or when a modifier turned
  // the text into a group. With no parts, fixed_text_ stays empty and only an empty input matches.
  c.fixed_only_ = captures == 0 && program.size() <= 1 &&
                  (program.empty() || program[0].kind == MatchNode::Kind::kLiteral) && !ignore_case;
  if (c.fixed_only_ && !program.empty()) c.fixed_text_ = program[0].text;
  c.match_anything_ = parts.size() == 1 && parts[0].type == T::kFullWildcard &&
                      parts[0].modifier == M::kNone && parts[0].prefix.empty() &&
                      parts[0].suffix.empty();
  // The program is const from here on, so copies of a component can share it. The shared pointer
  // also lets the header manage with a forward declaration of MatchNode.
  c.program_ = std::make_shared<const Nodes>(std::move(program));
  // Moved last, because match_anything_ above still reads parts.
  c.parts_ = std::move(parts);
  return c;
}

bool CompiledComponent::match(std::string_view input,
                              std::vector<std::optional<std::string_view>>* groups) const {
  // A default-constructed component has no program and matches nothing.
  if (!program_) return false;
  Matcher m{input, segment_delimiter_, ignore_case_, {}};
  m.caps.resize(capture_count_);
  // As the last continuation this demands the whole input; a match that stops short sends the
  // search back.
  auto at_end = [&](std::size_t p) { return p == input.size(); };
  if (!m.seq(*program_, 0, 0, cont(at_end))) return false;
  if (groups) {
    groups->clear();
    for (const auto& cap : m.caps) {
      // These views point into input, so they are valid only as long as its text is.
      if (cap) groups->push_back(input.substr(cap->first, cap->second - cap->first));
      else groups->push_back(std::nullopt);
    }
  }
  return true;
}

// Both shortcuts have to answer as match would, because exec goes without them.
bool CompiledComponent::test(std::string_view input) const {
  if (fixed_only_) return input == fixed_text_;
  if (match_anything_) {
    // "." stops at line ends; canonical address parts never hold them.
    for (std::size_t i = 0; i < input.size(); ++i) {
      const char ch = input[i];
      if (ch == '\n' || ch == '\r') return false;
      // These bytes are U+2028 and U+2029 in UTF-8, which class_step also refuses for a full
      // wildcard.
      if (ch == '\xE2' && i + 2 < input.size() && input[i + 1] == '\x80' &&
          (input[i + 2] == '\xA8' || input[i + 2] == '\xA9'))
        return false;
    }
    return true;
  }
  return match(input, nullptr);
}

// Copies the views, so the result does not depend on the lifetime of input. A group that took no
// part stays without a value, which differs from an empty text.
std::optional<ComponentMatch> CompiledComponent::exec(std::string_view input) const {
  std::vector<std::optional<std::string_view>> groups;
  if (!match(input, &groups)) return std::nullopt;
  ComponentMatch out;
  out.input = std::string(input);
  for (std::size_t i = 0; i < groups.size(); ++i)
    out.groups.emplace_back(group_names_[i],
                            groups[i] ? std::optional<std::string>(std::string(*groups[i])) : std::nullopt);
  return out;
}

}  // namespace brelvik::url
