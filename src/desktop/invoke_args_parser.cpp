#include "desktop/invoke_args_parser.h"

#include "json/json_parser.h"

namespace brelvik::desktop {
namespace {

std::string rejection(std::string_view command, std::string_view why) {
  std::string out = "invalid args for command `";
  out += command;
  out += "`: ";
  out += why;
  return out;
}

}  // namespace

std::expected<InvokeArgs, std::string> parse_invoke_args(std::string_view command,
                                                         std::string_view text) {
  auto value = json::parse_json_text(text, kMaxArgumentDepth);
  if (!value) {
    const json::JsonParseError& e = value.error();
    if (e.too_deep) return std::unexpected(rejection(command, "the arguments are " + e.what));
    return std::unexpected(rejection(command, "the arguments are not valid JSON (line " +
                                                  std::to_string(e.line) + ", column " +
                                                  std::to_string(e.column) + ": " + e.what + ")"));
  }
  return InvokeArgs(std::in_place_index<0>, std::move(*value));
}

}  // namespace brelvik::desktop
