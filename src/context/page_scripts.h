#pragma once
// The global page scripts the desktop layer injects into every page, in injection order: the page
// API (window.__BRELVIK__ and window.__BRELVIK_INTERNALS__), then the autostart and window-state
// facilities' members, which do nothing when the global object is missing.
#include <array>
#include <string_view>

namespace brelvik::context {

std::string_view page_api_script();
std::string_view autostart_page_script();
std::string_view window_state_page_script();

std::array<std::string_view, 3> global_page_scripts();

}  // namespace brelvik::context
