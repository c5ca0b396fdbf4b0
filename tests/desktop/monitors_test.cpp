// The monitor records both backends answer: their JSON, and which monitor holds a point.
#include "desktop/monitors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/json_parser.h"

namespace brelvik::desktop {
namespace {

using json = nlohmann::json;

MonitorInfo monitor(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, double f,
                    const char* name) {
  MonitorInfo m;
  if (name) m.name = name;
  m.x = x;
  m.y = y;
  m.width = w;
  m.height = h;
  m.scale_factor = f;
  return m;
}

// A 1920 x 1080 screen, a 2560 x 1440 one at 150 % to its left (device pixels) and an unnamed
// one above.
const std::vector<MonitorInfo> kDesk = {monitor(0, 0, 1920, 1080, 1, "DELL U2419H"),
                                        monitor(-2560, 0, 2560, 1440, 1.5, "\\\\.\\DISPLAY2"),
                                        monitor(0, -768, 1024, 768, 2, nullptr)};

TEST(MonitorJson, TheFourKeysWholeFactorsAsIntegersAndNullForNone) {
  // Keys as every module answer writes them (in byte order).
  EXPECT_EQ(monitor_json(kDesk[0]).dump(),
            R"({"name":"DELL U2419H","position":{"x":0,"y":0},"scaleFactor":1,)"
            R"("size":{"height":1080,"width":1920}})");
  EXPECT_EQ(monitor_json(kDesk[1]).dump(),
            R"({"name":"\\\\.\\DISPLAY2","position":{"x":-2560,"y":0},"scaleFactor":1.5,)"
            R"("size":{"height":1440,"width":2560}})");
  EXPECT_EQ(monitor_json(kDesk[2]).dump(),
            R"({"name":null,"position":{"x":0,"y":-768},"scaleFactor":2,)"
            R"("size":{"height":768,"width":1024}})");
  EXPECT_EQ(monitor_json(std::nullopt), nullptr);
  EXPECT_EQ(monitors_json({}), json::array());
  json all = monitors_json(kDesk);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1], monitor_json(kDesk[1]));
}

TEST(MonitorAt, EdgesLeftAndTopInsideRightAndBottomOutside) {
  struct Case {
    double x, y;
    int index;  // -1: none
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0, 0, 0},    {1919, 1079, 0}, {1919.5, 1079.5, 0}, {1920, 0, -1},      {0, 1080, -1},
      {-1, 0, 1},   {-0.5, 10, 1},   {-2560, 1439, 1},    {-2561, 0, -1},     {-1, 1440, -1},
      {10, -1, 2},  {1023, -768, 2}, {1024, -1, -1},      {0, -769, -1},      {nan, 0, -1},
      {0, nan, -1}, {inf, 0, -1},    {-inf, -inf, -1},    {1e300, 1e300, -1},
  };
  for (const auto& c : cases) {
    auto m = monitor_at(kDesk, c.x, c.y);
    if (c.index < 0) {
      EXPECT_FALSE(m) << c.x << "," << c.y;
    } else {
      ASSERT_TRUE(m) << c.x << "," << c.y;
      EXPECT_EQ(monitor_json(*m), monitor_json(kDesk[static_cast<std::size_t>(c.index)]))
          << c.x << "," << c.y;
    }
  }
}

TEST(MonitorFromPoint, AnswersTheMonitorOrNullAndRefusesAnythingButTwoNumbers) {
  auto r = monitor_from_point(kDesk, json{{"x", -100}, {"y", 20.5}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, monitor_json(kDesk[1]));
  r = monitor_from_point(kDesk, json{{"x", 5000u}, {"y", 0}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, nullptr);
  r = monitor_from_point({}, json{{"x", 0}, {"y", 0}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, nullptr);

  for (const char* text : {"null", "[1,2]", "{}", R"({"x":1})", R"({"y":1})", R"({"x":"1","y":2})",
                           R"({"x":1,"y":null})", R"({"x":true,"y":1})",
                           R"({"x":1,"y":123456789012345678901234567890})"}) {
    auto args = ::brelvik::json::parse_json_text(text, 64);
    ASSERT_TRUE(args) << text;
    auto refused = monitor_from_point(kDesk, *args);
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error(), "x and y must be numbers") << text;
  }
}

}  // namespace
}  // namespace brelvik::desktop
