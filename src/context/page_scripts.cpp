#include "context/page_scripts.h"

#include <cstddef>

namespace brelvik::embedded {
extern const unsigned char page_api_js[];
extern const std::size_t page_api_js_size;
extern const unsigned char autostart_api_js[];
extern const std::size_t autostart_api_js_size;
extern const unsigned char window_state_api_js[];
extern const std::size_t window_state_api_js_size;
}  // namespace brelvik::embedded

namespace brelvik::context {
namespace {
std::string_view text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
}  // namespace

std::string_view page_api_script() {
  return text(embedded::page_api_js, embedded::page_api_js_size);
}
std::string_view autostart_page_script() {
  return text(embedded::autostart_api_js, embedded::autostart_api_js_size);
}
std::string_view window_state_page_script() {
  return text(embedded::window_state_api_js, embedded::window_state_api_js_size);
}

std::array<std::string_view, 3> global_page_scripts() {
  return {page_api_script(), autostart_page_script(), window_state_page_script()};
}

}  // namespace brelvik::context
