/*
 * Checks the placement records without opening a window: writing them as JSON and reading them
 * back, dropping entries that do not fit, and merging selected parts of one record into another.
 * Records are compared as a whole, so a field that changes by mistake fails a test just as a
 * missing change does.
 */
#include <gtest/gtest.h>

#include "desktop/window_state.h"

namespace brelvik::desktop {
namespace {

TEST(WindowStateFile, WritesTheTenKeysInOrderAndReadsThemBack) {
  WindowStateMap states;
  // The values follow the field order from width to fullscreen. The six numbers all differ, so two
  // swapped keys would show, and the negative x must survive.
  states["main"] = {1300, 800, -20, 40, 15, 25, true, false, true, false};
  std::string text = serialize_window_state(states);
  // The text is compared byte for byte: key order, two-space indent and no newline at the end.
  EXPECT_EQ(text,
            "{\n  \"main\": {\n    \"width\": 1300,\n    \"height\": 800,\n    \"x\": -20,\n"
            "    \"y\": 40,\n    \"prev_x\": 15,\n    \"prev_y\": 25,\n    \"maximized\": true,\n"
            "    \"visible\": false,\n    \"decorated\": true,\n    \"fullscreen\": false\n  }\n}");
  EXPECT_EQ(parse_window_state(text), states);
}

TEST(WindowStateFile, DamagedTextLosesOnlyThePlacement) {
  const char* good =
      R"({"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false})";
  struct Case {
    std::string text;
    std::size_t entries;
  };
  // An entry needs every key with a fitting value. A width of -1 is refused, so is 3000000000 as
  // x, being above the 32-bit limit of 2147483647, and so is a string for a boolean. Text that is
  // not an object yields an empty map.
  const Case cases[] = {
      {"", 0},
      {"not json", 0},
      {"[1,2]", 0},
      {std::string("{\"main\":") + good + "}", 1},
      // A bad entry is left out, the good one kept.
      {std::string("{\"main\":") + good + ",\"other\":{\"width\":1}}", 1},
      {R"({"main":{"width":-1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})", 0},
      {R"({"main":{"width":1,"height":2,"x":3000000000,"y":4,"prev_x":5,"prev_y":6,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})", 0},
      {R"({"main":{"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":"yes","visible":true,"decorated":true,"fullscreen":false}})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_window_state(c.text).size(), c.entries) << c.text;
}

TEST(WindowStateMerge, OnlyThePartsAskedForChange) {
  const WindowStateRecord saved{.width = 1, .height = 2, .x = 3, .y = 4, .prev_x = 5, .prev_y = 6,
                                .maximized = false, .visible = true, .decorated = true,
                                .fullscreen = false};
  const WindowStateRecord now{.width = 10, .height = 20, .x = 30, .y = 40, .prev_x = 50,
                              .prev_y = 60, .maximized = true, .visible = false,
                              .decorated = false, .fullscreen = true};
  struct Case {
    std::uint32_t flags;
    WindowStateRecord expected;
  };
  // Every field differs between saved and now, so each result shows where its value came from.
  // Size takes 10 and 20 and leaves the rest; position takes x and y together with prev_x and
  // prev_y.
  const Case cases[] = {
      {bits(StateFlags::all), now},
      {0, saved},
      {bits(StateFlags::size), {10, 20, 3, 4, 5, 6, false, true, true, false}},
      {bits(StateFlags::position), {1, 2, 30, 40, 50, 60, false, true, true, false}},
      {bits(StateFlags::maximized) | bits(StateFlags::visible),
       {1, 2, 3, 4, 5, 6, true, false, true, false}},
      {bits(StateFlags::decorations) | bits(StateFlags::fullscreen),
       {1, 2, 3, 4, 5, 6, false, true, false, true}},
  };
  for (const auto& c : cases) {
    // The merge writes into its first argument, so each case starts from a fresh copy.
    WindowStateRecord r = saved;
    merge_window_state(r, now, c.flags);
    EXPECT_EQ(r, c.expected) << "flags " << c.flags;
  }
}

}  // namespace
}  // namespace brelvik::desktop
