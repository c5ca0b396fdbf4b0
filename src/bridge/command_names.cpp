/*
 * Maps command ids to names and back. A table indexed by name length is built at compile time, so
 * a lookup compares bytes only with the few names of equal length. Both directions rely on one
 * rule: a name's position in kNames is the numeric value of its CommandId.
 */
#include "bridge/command_names.h"

#include <array>
#include <cstring>

namespace brelvik::bridge {
namespace {

constexpr std::array<std::string_view, kCommandCount> kNames = {
    "print_escpos_silent", "open_cash_drawer",      "read_scale_weight",
    "list_serial_ports",   "list_system_printers",  "get_desktop_hardware_info",
    "check_server_health", "get_autostart_enabled", "set_autostart_enabled",
    "toggle_fullscreen",   "hide_to_tray",          "exit_desktop_app",
};

// Candidates of one length; unused slots hold the count as a sentinel.
struct Bucket {
  std::array<std::uint8_t, 3> ids;
};

constexpr std::size_t kLongest = 25;

constexpr std::array<Bucket, kLongest + 1> make_buckets() {
  std::array<Bucket, kLongest + 1> buckets{};
  for (auto& b : buckets) b.ids = {kCommandCount, kCommandCount, kCommandCount};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    auto& b = buckets[kNames[i].size()];
    // Length 17 already fills all three slots; a fourth name of one length would run past ids and
    // stop the compilation.
    std::size_t slot = 0;
    while (b.ids[slot] != kCommandCount) ++slot;
    b.ids[slot] = static_cast<std::uint8_t>(i);
  }
  return buckets;
}

constexpr auto kBuckets = make_buckets();

}  // namespace

std::string_view command_name(CommandId id) { return kNames[static_cast<std::size_t>(id)]; }

std::optional<CommandId> find_command(std::string_view name) noexcept {
  // Keeps the index below inside kBuckets, whose last entry is kLongest.
  if (name.size() > kLongest) return std::nullopt;
  for (std::uint8_t id : kBuckets[name.size()].ids) {
    if (id == kCommandCount) break;
    if (std::memcmp(kNames[id].data(), name.data(), name.size()) == 0) {
      return static_cast<CommandId>(id);
    }
  }
  return std::nullopt;
}

}  // namespace brelvik::bridge
