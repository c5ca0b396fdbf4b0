#pragma once
// Whether a server can be reached: one bare TCP connection within a 3-second budget.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/records.h"
#include "desktop/async_runtime.h"
#include "platform/net.h"

namespace brelvik::services {

inline constexpr std::chrono::nanoseconds kProbeBudget = std::chrono::seconds(3);

// What a probe asks of the system. The defaults are the real clock, resolver and sockets;
// tests override what real sockets cannot show (a resolver failure, a slow clock).
class ProbeSystem {
 public:
  explicit ProbeSystem(platform::Resolver& resolver = platform::system_resolver())
      : resolver_(resolver) {}
  virtual ~ProbeSystem() = default;

  virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
  // "host:port" to socket addresses in the resolver's order; a literal address stands for itself.
  virtual std::expected<std::vector<platform::SocketAddress>, platform::PlatformError> resolve(
      std::string_view address_text);
  // Opens a TCP connection within timeout; the probe closes it without sending anything.
  virtual std::expected<platform::TcpConnection, platform::PlatformError> connect(
      const platform::SocketAddress& address, std::chrono::nanoseconds timeout);

 private:
  platform::Resolver& resolver_;
};

// The real system; stateless, shared by every thread.
ProbeSystem& system_probe();

// Tries the resolved addresses of host:port one after the other until one accepts a connection
// or the budget, counted from before resolution, is spent. Never fails: an unreachable server
// gives ok false with the reason. Blocks for up to the budget (longer only while resolving).
ServerHealth probe_server(const std::string& host, std::uint16_t port,
                          ProbeSystem& system = system_probe());

// Whole milliseconds of a duration, the remainder dropped.
std::uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed);

// What the command gives: a ServerHealth, or the Spanish message of a refused address or a
// failed worker.
using ServerCheckResult = std::expected<ServerHealth, std::string>;

// The command: the address policy, then the probe on a blocking worker of runtime. done gets
// the answer exactly once: at once for a refused address, else from the worker when the probe
// ends (or from the runtime when it drops the probe). Nothing waits, so the calling task's worker
// is free while the probe runs.
void check_server_health(std::string_view url, desktop::AsyncRuntime& runtime,
                         std::function<void(ServerCheckResult)> done,
                         ProbeSystem& system = system_probe());

}  // namespace brelvik::services
