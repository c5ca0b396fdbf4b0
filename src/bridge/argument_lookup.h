#pragma once
// Taking one argument of a call by key. Every rejection of a keyed argument has one frame:
// "invalid args `KEY` for command `NAME`: REASON".
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/invoke.h"

namespace brelvik::bridge {

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view reason);

// The value under key, or the reason it cannot be taken (bytes payload, not an object, no
// such member). A member whose value is null is present.
std::expected<const nlohmann::json*, std::string> look_up_argument(std::string_view command,
                                                                   const desktop::InvokeArgs& args,
                                                                   std::string_view key);

// A text argument (`url`) or a boolean argument (`enabled`); the error is the full rejection text.
std::expected<std::string, std::string> read_text_arg(std::string_view command,
                                                      const desktop::InvokeArgs& args,
                                                      std::string_view key);
std::expected<bool, std::string> read_bool_arg(std::string_view command,
                                               const desktop::InvokeArgs& args,
                                               std::string_view key);

}  // namespace brelvik::bridge
