/*
 * Matches a whole label against a glob. compile stores the pattern and notes whether it has
 * special characters; matches then either compares directly or runs match_from, which resolves
 * classes as it meets them.
 */
#include "url/label_glob.h"

namespace brelvik::url {
namespace {

// Length of the class starting at p[i] == '[', or 0 when it is not closed.
std::size_t class_length(std::string_view p, std::size_t i) {
  std::size_t j = i + 1;
  if (j < p.size() && (p[j] == '!' || p[j] == '^')) ++j;
  if (j < p.size() && p[j] == ']') ++j;  // a leading ']' is a member
  while (j < p.size() && p[j] != ']') ++j;
  // Counts both brackets: "[]a]" gives 4.
  return j < p.size() ? j - i + 1 : 0;
}

bool class_matches(std::string_view cls, char c) {
  std::size_t i = 1;
  bool negate = cls[i] == '!' || cls[i] == '^';
  if (negate) ++i;
  bool hit = false;
  std::size_t end = cls.size() - 1;
  for (bool first = true; i < end; first = false) {
    char lo = cls[i];
    if (lo == ']' && !first) break;
    // A range needs its upper end before the closing bracket, so the '-' in "[a-]" is an ordinary
    // member.
    if (i + 2 < end && cls[i + 1] == '-') {
      char hi = cls[i + 2];
      if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(lo) &&
          static_cast<unsigned char>(c) <= static_cast<unsigned char>(hi))
        hit = true;
      i += 3;
    } else {
      if (c == lo) hit = true;
      ++i;
    }
  }
  return hit != negate;
}

bool match_from(std::string_view p, std::size_t pi, std::string_view s, std::size_t si) {
  // Iterative with one back-track point for the last '*': linear in practice.
  std::size_t star_p = std::string_view::npos, star_s = 0;
  while (si < s.size()) {
    if (pi < p.size()) {
      char pc = p[pi];
      if (pc == '*') {
        // Only the latest '*' is remembered. On a mismatch it takes one more byte and matching
        // restarts behind it: "*bc" against "abbc" succeeds after '*' has taken "ab".
        star_p = ++pi;
        star_s = si;
        continue;
      }
      if (pc == '?') {
        ++pi, ++si;
        continue;
      }
      if (pc == '[') {
        if (std::size_t len = class_length(p, pi)) {
          if (class_matches(p.substr(pi, len), s[si])) {
            pi += len, ++si;
            continue;
          }
          goto backtrack;
        }
      }
      // An unclosed '[' and a final backslash reach this comparison as literals.
      if (pc == '\\' && pi + 1 < p.size()) pc = p[++pi];
      if (pc == s[si]) {
        ++pi, ++si;
        continue;
      }
    }
  backtrack:
    if (star_p == std::string_view::npos) return false;
    pi = star_p;
    si = ++star_s;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // With the label used up, only trailing stars may remain in the pattern.
  return pi == p.size();
}

}  // namespace

std::expected<LabelGlob, std::string> LabelGlob::compile(std::string_view pattern) {
  LabelGlob g;
  g.pattern_ = std::string(pattern);
  g.literal_ = pattern.find_first_of("*?[\\") == std::string_view::npos;
  return g;
}

bool LabelGlob::matches(std::string_view label) const {
  if (literal_) return label == pattern_;
  return match_from(pattern_, 0, label, 0);
}

}  // namespace brelvik::url
