// Constructor strings from the page's world never crash the pattern parser or the matcher.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "url/url_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto split = input.find('\n');
  std::string_view pattern_text = input.substr(0, split);
  std::string_view subject = split == std::string_view::npos ? input : input.substr(split + 1);
  auto pattern = brelvik::url::UrlPattern::create(pattern_text);
  if (!pattern) return 0;
  brelvik::url::UrlComponents parts;
  for (auto& p : parts) p = std::string(subject);
  (void)pattern->test(parts);
  (void)pattern->exec(parts);
  return 0;
}
