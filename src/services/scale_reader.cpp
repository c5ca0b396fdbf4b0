#include "services/scale_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "services/scale_frame_parser.h"
#include "text/unicode.h"

namespace brelvik::services {
namespace {

constexpr std::array<std::uint8_t, 3> kMettlerPoll{'S', '\r', '\n'};
constexpr std::array<std::uint8_t, 3> kGenericPoll{'W', '\r', '\n'};
constexpr std::array<std::uint8_t, 1> kTorreyPoll{'P'};

constexpr std::size_t kInitialCapacity = 128;
// A line end ends the reply only once more than this many bytes are in, so a reply that opens
// with the previous frame's CR LF is not taken for an empty one.
constexpr std::size_t kMinimumReplyBytes = 3;

bool holds_line_end(std::span<const std::uint8_t> bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == '\n' || b == '\r'; });
}

}  // namespace

ScaleProtocol scale_protocol(std::string_view protocol) {
  const std::string upper = text::to_upper(protocol);
  if (upper == "METTLER") return ScaleProtocol::Mettler;
  if (upper == "GENERIC") return ScaleProtocol::Generic;
  return ScaleProtocol::Torrey;
}

std::span<const std::uint8_t> scale_poll_command(ScaleProtocol protocol) {
  switch (protocol) {
    case ScaleProtocol::Mettler:
      return kMettlerPoll;
    case ScaleProtocol::Generic:
      return kGenericPoll;
    case ScaleProtocol::Torrey:
      break;
  }
  return kTorreyPoll;
}

std::expected<ScaleReading, std::string> read_scale_weight(const ReadScaleRequest& request,
                                                           platform::SerialFacility& serial,
                                                           const platform::MonotonicClock& clock) {
  const std::uint32_t speed = request.baud_rate.value_or(kDefaultScaleBaudRate);
  auto opened = serial.open(text::trim(request.port), speed);
  if (!opened) {
    return std::unexpected("No se pudo abrir el puerto " + request.port + " a " + std::to_string(speed) +
                           " bps: " + opened.error().message);
  }
  // Closes the port on every way out, the early failure included.
  const std::unique_ptr<platform::SerialPort> port = std::move(*opened);

  const ScaleProtocol protocol =
      scale_protocol(request.protocol ? std::string_view(*request.protocol) : kDefaultScaleProtocol);
  // A scale that missed the poll is no different from a silent one; the window decides.
  (void)port->write_all(scale_poll_command(protocol));
  (void)port->flush();

  const auto start = clock.now();
  std::vector<std::uint8_t> received;
  received.reserve(kInitialCapacity);
  std::array<std::uint8_t, kScaleReadChunk> chunk{};
  while (clock.now() - start < kScaleReadingWindow) {
    const auto got = port->read(chunk);
    if (!got) {
      if (got.error().kind == platform::SerialReadFailure::TimedOut) {
        if (received.empty()) continue;
        break;
      }
      port->close();
      return std::unexpected("Error leyendo báscula en " + request.port + ": " + got.error().error.message);
    }
    const std::span<const std::uint8_t> piece(chunk.data(), *got);
    received.insert(received.end(), piece.begin(), piece.end());
    if (holds_line_end(piece) && received.size() > kMinimumReplyBytes) break;
  }

  ScaleReading reading = parse_scale_frame(text::decode_utf8_lossy(received));
  port->close();
  return reading;
}

}  // namespace brelvik::services
