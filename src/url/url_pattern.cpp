#include "url/url_pattern.h"

namespace brelvik::url {
namespace {
UrlPatternError pending() { return {UrlPatternErrorKind::kUnsupported, "URL patterns are not built yet"}; }
}  // namespace

std::optional<std::string>& UrlPatternInit::operator[](UrlComponent c) {
  switch (c) {
    case UrlComponent::kProtocol: return protocol;
    case UrlComponent::kUsername: return username;
    case UrlComponent::kPassword: return password;
    case UrlComponent::kHostname: return hostname;
    case UrlComponent::kPort: return port;
    case UrlComponent::kPathname: return pathname;
    case UrlComponent::kSearch: return search;
    case UrlComponent::kHash: break;
  }
  return hash;
}
const std::optional<std::string>& UrlPatternInit::operator[](UrlComponent c) const {
  return const_cast<UrlPatternInit&>(*this)[c];
}

PatternResult<UrlPatternInit> parse_constructor_string(std::string_view) { return std::unexpected(pending()); }
PatternResult<UrlPattern> UrlPattern::create(std::string_view, std::optional<std::string_view>, const UrlPatternOptions&) {
  return std::unexpected(pending());
}
PatternResult<UrlPattern> UrlPattern::create(const UrlPatternInit&, const UrlPatternOptions&) {
  return std::unexpected(pending());
}
bool UrlPattern::test(const UrlComponents&) const { return false; }
}  // namespace brelvik::url
