// Arbitrary text from the page through the address policy (and so the whole address parser).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/server_policy.h"
#include "url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto target = brelvik::services::validate_server_url(input);
  if (target) {
    // An accepted address always names a host.
    if (target->host.empty()) __builtin_trap();
  }
  // A parsed address serialises to text that parses back to the same address.
  if (auto url = brelvik::url::parse_url(input)) {
    const std::string href = url->href();
    auto again = brelvik::url::parse_url(href);
    if (!again || again->href() != href) __builtin_trap();
  }
  return 0;
}
