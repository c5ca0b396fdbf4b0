/*
 * Turns the text of a call's arguments into the JSON form of InvokeArgs, or into a rejection that
 * names the command. Parsing comes first, then a limit on nesting, so code that takes the result
 * can count on a bounded depth. The value need not be an object here; that is settled when an
 * argument is looked up.
 */
#include "bridge/invoke_args_parser.h"

#include <vector>

namespace brelvik::bridge {
namespace {

using nlohmann::json;

std::string rejection(std::string_view command, std::string_view why) {
  std::string out = "invalid args for command `";
  out += command;
  out += "`: ";
  out += why;
  return out;
}

// nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the page needs the rest.
std::string_view without_exception_tag(std::string_view what) {
  if (!what.empty() && what.front() == '[') {
    if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return what;
}

// The root container counts as level 1 and a scalar root as none, so [[1]] passes a limit of 2 but
// not of 1.
bool nested_deeper_than(const json& root, std::size_t limit) {
  if (!root.is_structured()) return false;
  // Iterative walk: the value being checked may be deep enough to break a recursive one.
  std::vector<std::pair<const json*, std::size_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [value, depth] = stack.back();
    stack.pop_back();
    // Tested before the children are pushed, so the walk goes no further than one level past the
    // limit.
    if (depth > limit) return true;
    if (value->is_array()) {
      for (const auto& e : value->get_ref<const json::array_t&>()) {
        if (e.is_structured()) stack.emplace_back(&e, depth + 1);
      }
    } else if (value->is_object()) {
      for (const auto& [k, e] : value->get_ref<const json::object_t&>()) {
        if (e.is_structured()) stack.emplace_back(&e, depth + 1);
      }
    }
  }
  return false;
}

}  // namespace

std::expected<desktop::InvokeArgs, std::string> parse_invoke_args(std::string_view command,
                                                                  std::string_view text) {
  json value;
  try {
    value = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    return std::unexpected(rejection(
        command,
        "the arguments are not valid JSON (" + std::string(without_exception_tag(e.what())) + ")"));
  }
  if (nested_deeper_than(value, kMaxArgumentDepth)) {
    return std::unexpected(rejection(command, "the arguments are nested deeper than " +
                                                  std::to_string(kMaxArgumentDepth) + " levels"));
  }
  // The index picks the JSON alternative outright, leaving no choice to converting constructors.
  return desktop::InvokeArgs(std::in_place_index<0>, std::move(value));
}

}  // namespace brelvik::bridge
