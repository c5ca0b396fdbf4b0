#pragma once
// Saved window placement: the record per window label and its file format.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::desktop {

// Which parts of a window's state are saved and restored (bit values the page API also uses).
enum class StateFlags : std::uint32_t {
  size = 1,
  position = 2,
  maximized = 4,
  visible = 8,
  decorations = 16,
  fullscreen = 32,
  all = 63,
};
constexpr std::uint32_t bits(StateFlags f) { return static_cast<std::uint32_t>(f); }
constexpr bool has(std::uint32_t flags, StateFlags f) { return (flags & bits(f)) != 0; }

// Sizes and positions in logical pixels; x and y the outer (frame) position, width and height the
// content size. prev_x and prev_y keep the position of the window in its normal state, so a window
// saved while maximized or in full screen goes back to where it was when it is restored.
struct WindowStateRecord {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

bool operator==(const WindowStateRecord&, const WindowStateRecord&);

using WindowStateMap = std::map<std::string, WindowStateRecord, std::less<>>;

// Reads the file's text. Entries that are not objects with the ten keys of the right types are
// left out; text that is not a JSON object gives an empty map, so a damaged file only loses the
// placement, never the start.
WindowStateMap parse_window_state(std::string_view text);
// Writes the map indented, keys of each entry in the file's fixed order.
std::string serialize_window_state(const WindowStateMap& states);

// Takes from now the parts that flags name; the other parts keep what saved had.
void merge_window_state(WindowStateRecord& saved, const WindowStateRecord& now,
                        std::uint32_t flags);

struct WindowStateConfig {
  std::string filename = ".window-state.json";
  std::uint32_t flags = bits(StateFlags::all);
  // Windows whose state is never saved, and windows not restored when created.
  std::vector<std::string> denylist;
  std::vector<std::string> skip_initial_state;
};

}  // namespace brelvik::desktop
