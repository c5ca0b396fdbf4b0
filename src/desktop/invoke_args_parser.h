#pragma once
// The one place that turns the page's argument text into a call's arguments. Text that is not
// JSON (a lone surrogate escape, which JSON.stringify can produce, is one case) never reaches a
// command: the caller rejects the call with the text given here.
#include <expected>
#include <string>
#include <string_view>

#include "desktop/invoke.h"

namespace brelvik::desktop {

// Deeper nesting is refused: no command reads past the second level, and a deep value would
// make any recursive copy or dump of the arguments exhaust the stack.
inline constexpr std::size_t kMaxArgumentDepth = 128;

std::expected<InvokeArgs, std::string> parse_invoke_args(std::string_view command,
                                                         std::string_view text);

}  // namespace brelvik::desktop
