// Cost of the address policy per address the launcher may send, and of the parser beneath it.
#include <benchmark/benchmark.h>

#include <string>

#include "services/server_policy.h"
#include "url/url.h"

namespace {

struct Address {
  const char* name;
  const char* text;
};

constexpr Address kAddresses[] = {
    {"https_cloud", "https://app.brelvik.example/pos"},
    {"http_lan_ipv4", "http://192.168.1.50:8080/"},
    {"http_localhost", "http://localhost:3000"},
    {"http_ipv6_loopback", "http://[::1]:8080"},
    {"https_idn", "https://caf\u00E9-central.example/caja"},
    {"refused_public_http", "http://203.0.113.5/"},
    {"refused_no_scheme", "192.168.1.10:8080"},
};

// state.range(0) is the row of kAddresses, and its name becomes the label beside the figure. The
// string is built before the loop, so only the validation is timed.
void BM_ValidateServerUrl(benchmark::State& state) {
  const std::string text = kAddresses[state.range(0)].text;
  state.SetLabel(kAddresses[state.range(0)].name);
  for (auto _ : state) benchmark::DoNotOptimize(brelvik::services::validate_server_url(text));
  state.SetItemsProcessed(state.iterations());
}
// DenseRange includes both ends: seven rows give arguments 0 to 6, and a row added to the table is
// run without a change here.
BENCHMARK(BM_ValidateServerUrl)->DenseRange(0, std::size(kAddresses) - 1);

void BM_ParseAndSerialise(benchmark::State& state) {
  const std::string text = "https://user@Shop.Example:8443/a/./b/../c?q=1&r=%41#frag";
  for (auto _ : state) {
    auto url = brelvik::url::parse_url(text);
    // Calling href() inside the loop puts the serialising in the time with the parse.
    benchmark::DoNotOptimize(url->href());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAndSerialise);

}  // namespace
