// Reads a JSON array of address texts on stdin; writes, for each, how our parser reads it.
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "url/url.h"

int main() {
  const std::string in{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  const auto inputs = nlohmann::json::parse(in);
  nlohmann::json out = nlohmann::json::array();
  for (const auto& item : inputs) {
    const auto url = brelvik::url::parse_url(item.get<std::string>());
    if (!url) {
      out.push_back({{"failure", true}});
      continue;
    }
    out.push_back({{"protocol", url->protocol()},
                   {"hostname", url->hostname()},
                   {"host", url->host_and_port()},
                   {"port", url->port_text()},
                   {"href", url->href()}});
  }
  std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}
