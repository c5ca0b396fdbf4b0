#pragma once
// The script bridge's scripts: the relay in the isolated world and the page-world transport.
#include <string>
#include <string_view>

namespace brelvik::desktop::gtk {

// The world that alone sees the message handler, and the handler's name.
inline constexpr const char* kBridgeWorld = "brelvik-bridge";
inline constexpr const char* kBridgeHandler = "brelvik";

// Runs in the isolated world of the top frame only: takes the page's calls from DOM events,
// stamps them with the top document's address and posts them to the handler.
std::string relay_script();
// The page world's minimal API (__BRELVIK_INTERNALS__.invoke and __BRELVIK__.core.invoke), used
// when the application brings no page scripts of its own.
std::string default_page_script();
// Replaces the invoke-key placeholder in a page script.
std::string with_invoke_key(std::string_view script, std::string_view key);

}  // namespace brelvik::desktop::gtk
