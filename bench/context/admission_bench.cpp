// Cost of admitting one call before it reaches the dispatch.
#include <benchmark/benchmark.h>

#include "context/admission.h"
#include "context/command_access_table.h"
#include "context/permission_manifests.h"

namespace {

using namespace brelvik::context;

const CommandAuthority& authority() {
  static const CommandAuthority a = [] {
    PermissionManifests m = build_permission_manifests();
    auto table = build_command_access_table(m, "brelvik.example");
    return make_command_authority(std::move(m), std::move(*table));
  }();
  return a;
}

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// A remote caller admitted only by the last grant (http on 127.0.0.1).
void BM_AdmitRemoteLastGrant(benchmark::State& state) {
  const CallerOrigin caller = classify_caller("http://127.0.0.1:5000/app/index.html?x=1");
  const IncomingCall call{kKey, "print_escpos_silent", "main", "main", &caller};
  for (auto _ : state) {
    Admission a = admit_call(authority(), kKey, call);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_AdmitRemoteLastGrant);

// The same with the page address classified on every call, as a bridge without a cache would.
void BM_ClassifyAndAdmitRemoteLastGrant(benchmark::State& state) {
  for (auto _ : state) {
    const CallerOrigin caller = classify_caller("http://127.0.0.1:5000/app/index.html?x=1");
    const IncomingCall call{kKey, "print_escpos_silent", "main", "main", &caller};
    Admission a = admit_call(authority(), kKey, call);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_ClassifyAndAdmitRemoteLastGrant);

// A refused remote caller: every grant is tested.
void BM_AdmitRemoteRefused(benchmark::State& state) {
  const CallerOrigin caller = classify_caller("http://192.168.1.20:8080/");
  const IncomingCall call{kKey, "plugin:window|title", "main", "main", &caller};
  for (auto _ : state) {
    Admission a = admit_call(authority(), kKey, call);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_AdmitRemoteRefused);

void BM_AdmitLocalNative(benchmark::State& state) {
  const CallerOrigin caller = CallerOrigin::local();
  const IncomingCall call{kKey, "check_server_health", "main", "main", &caller};
  for (auto _ : state) {
    Admission a = admit_call(authority(), kKey, call);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_AdmitLocalNative);

}  // namespace
