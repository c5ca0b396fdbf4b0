#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/tray.h"

namespace brelvik::desktop {
namespace {

MenuItemSpec spec(std::string id, std::string text = "texto") {
  return {.id = std::move(id), .text = std::move(text), .enabled = true, .accelerator = {}};
}

TEST(TrayMenuModel, MenusRefuseWhatAnEventCouldNotTellApart) {
  auto a = MenuItem::create(spec("a"));
  auto b = CheckMenuItem::create(spec("b"), false);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(Menu::create({*a, MenuSeparator{}, *b, MenuSeparator{}}));
  EXPECT_EQ(Menu::create({*a, *MenuItem::create(spec("a"))}).error(),
            "el id de menú \"a\" está repetido");
  EXPECT_EQ(Menu::create({*a, *CheckMenuItem::create(spec("a"), true)}).error(),
            "el id de menú \"a\" está repetido");
  EXPECT_FALSE(Menu::create({std::shared_ptr<MenuItem>()}));
  EXPECT_FALSE(MenuItem::create(spec(std::string("x\0y", 3))));
  EXPECT_FALSE(CheckMenuItem::create(spec("x", std::string("t\0", 2)), false));
}

TEST(TrayMenuModel, TheMarkReachesTheViewAndSurvivesItsFailure) {
  auto item = *CheckMenuItem::create(spec("autostart"), true);
  EXPECT_TRUE(item->is_checked());
  EXPECT_TRUE(item->set_checked(false));  // no view yet
  EXPECT_FALSE(item->is_checked());
  std::vector<bool> shown;
  bool fail = false;
  item->attach_view([&](bool on) -> Result<void> {
    shown.push_back(on);
    if (fail) return std::unexpected(std::string("sin menú"));
    return {};
  });
  EXPECT_TRUE(item->set_checked(true));
  // The same mark again still reaches the view: the menu may have toggled it on its own.
  EXPECT_TRUE(item->set_checked(true));
  fail = true;
  EXPECT_EQ(item->set_checked(false).error(), "sin menú");
  EXPECT_FALSE(item->is_checked());
  EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
  item->attach_view({});
  EXPECT_TRUE(item->set_checked(true));
  EXPECT_EQ(shown.size(), 3u);
}

}  // namespace
}  // namespace brelvik::desktop
