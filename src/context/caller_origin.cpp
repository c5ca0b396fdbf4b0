#include "context/admission.h"
#include "context/application_config.h"
#include "url/url.h"

namespace brelvik::context {

CallerOrigin classify_caller(std::string_view page_address) {
  auto url = url::parse_url(page_address);
  if (!url) {
    // No part of an unparsable address can match a pattern's protocol.
    CallerOrigin c = CallerOrigin::remote({});
    c.unparsable = true;
    return c;
  }
  // Only the origin itself: with a port or user info the address names something else, which on
  // Windows a local server could answer.
  if (url->scheme == kLocalOriginScheme && url->hostname() == kLocalOriginHost && !url->port &&
      url->username.empty() && url->password.empty())
    return CallerOrigin::local();
  return CallerOrigin::remote({url->scheme, url->username, url->password, url->hostname(),
                               url->port_text(), url->pathname(), url->query.value_or(""),
                               url->fragment.value_or("")});
}

}  // namespace brelvik::context
