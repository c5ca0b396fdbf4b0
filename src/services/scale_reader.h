#pragma once
// One weight from a serial scale: open, poll once, collect the reply for a bounded time, parse,
// close.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/records.h"
#include "platform/monotonic_clock.h"
#include "platform/serial.h"

namespace brelvik::services {

enum class ScaleProtocol { Mettler, Generic, Torrey };

inline constexpr std::uint32_t kDefaultScaleBaudRate = 9600;
inline constexpr std::string_view kDefaultScaleProtocol = "TORREY";
// Counted from just after the poll; a read that is running when it closes still completes.
inline constexpr std::chrono::milliseconds kScaleReadingWindow{1200};
inline constexpr std::size_t kScaleReadChunk = 64;

// The dialect named by the protocol text: upper-cased, compared whole; unknown texts are Torrey.
ScaleProtocol scale_protocol(std::string_view protocol);

// The bytes that ask the scale of that dialect for its weight.
std::span<const std::uint8_t> scale_poll_command(ScaleProtocol protocol);

// The reading, which has ok false for a silent scale or a reply without a weight; fails only
// when the port cannot be opened or a read fails for another reason than a time-out.
std::expected<ScaleReading, std::string> read_scale_weight(
    const ReadScaleRequest& request, platform::SerialFacility& serial,
    const platform::MonotonicClock& clock = platform::system_monotonic_clock());

}  // namespace brelvik::services
