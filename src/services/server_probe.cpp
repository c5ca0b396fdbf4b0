#include "services/server_probe.h"

#include "services/server_policy.h"

namespace brelvik::services {

std::expected<std::vector<platform::SocketAddress>, platform::PlatformError> ProbeSystem::resolve(
    std::string_view address_text) {
  return platform::resolve_address_text(address_text, resolver_);
}

std::expected<platform::TcpConnection, platform::PlatformError> ProbeSystem::connect(
    const platform::SocketAddress& address, std::chrono::nanoseconds timeout) {
  return platform::TcpConnection::connect(address, timeout);
}

ProbeSystem& system_probe() {
  static ProbeSystem system;
  return system;
}

std::uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0;
  return static_cast<std::uint64_t>(elapsed.count()) / 1'000'000u;
}

ServerHealth probe_server(const std::string& host, std::uint16_t port, ProbeSystem& system) {
  const auto start = system.now();
  const auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(system.now() - start);
  };
  ServerHealth health;
  health.host = host;
  health.port = port;
  const std::string address_text = host + ":" + std::to_string(port);

  auto addresses = system.resolve(address_text);
  if (!addresses) {
    health.latency_ms = whole_milliseconds(elapsed());
    health.error = "No se pudo resolver " + address_text + ": " + addresses.error().message;
    return health;
  }
  if (addresses->empty()) {
    health.latency_ms = whole_milliseconds(elapsed());
    health.error = "Sin direcciones IP disponibles para " + address_text;
    return health;
  }

  std::optional<std::string> last_failure;
  for (const auto& address : *addresses) {
    const auto spent = elapsed();
    if (spent >= kProbeBudget) break;
    auto connected = system.connect(address, kProbeBudget - spent);
    if (connected) {
      health.ok = true;
      health.latency_ms = whole_milliseconds(elapsed());
      connected->close();
      return health;
    }
    last_failure = std::move(connected.error().message);
  }
  health.latency_ms = whole_milliseconds(elapsed());
  health.error = last_failure
                     ? std::move(*last_failure)
                     : std::string("Tiempo de espera agotado al conectar con el servidor.");
  return health;
}

void check_server_health(std::string_view url, desktop::AsyncRuntime& runtime,
                         std::function<void(ServerCheckResult)> done, ProbeSystem& system) {
  auto target = validate_server_url(url);
  if (!target) return done(std::unexpected(std::move(target.error())));
  desktop::run_blocking(
      runtime,
      [host = std::move(target->host), port = target->port, &system] {
        return probe_server(host, port, system);
      },
      [done = std::move(done)](std::expected<ServerHealth, desktop::TaskFailure> health) {
        if (!health) {
          return done(
              std::unexpected("Error verificando conectividad con el servidor: " + health.error()));
        }
        done(std::move(*health));
      });
}

}  // namespace brelvik::services
