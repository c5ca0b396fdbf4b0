#pragma once
// The script bridge's scripts: the relay in the isolated world and the page-world transport.
#include <string>
#include <string_view>

namespace brelvik::desktop::gtk {

// The world that alone sees the message handler, and the handler's name.
inline constexpr const char* kBridgeWorld = "brelvik-bridge";
inline constexpr const char* kBridgeHandler = "brelvik";

// Runs in the isolated world of the top frame only: takes the page's calls from DOM events,
// adds the invoke key and the top document's address and posts them to the handler.
std::string relay_script(std::string_view invoke_key);

}  // namespace brelvik::desktop::gtk
