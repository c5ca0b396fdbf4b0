/*
 * Builds the tray on a recording app, plays the user's part, then checks what the handlers did to
 * the window, the autostart facility and the app. setup_tray leaves its result in app.tray, and
 * the tests call the on_menu_event and on_icon_event callbacks stored there. Window and autostart
 * calls land in app.log in order, so whole logs are compared. Tests that compare a log clear it
 * after setup, which leaves just the calls of the click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/recording_app.h"
#include "shell/app_quit_flag.h"
#include "shell/tray_menu.h"

namespace brelvik::shell {
namespace {

using test::RecordingApp;
using Log = std::vector<std::string>;

// The tray as setup_tray built it on app; fails the test when there is none.
const desktop::TrayIconSpec& built_tray(RecordingApp& app) {
  // The ASSERT macros need a function that returns void, so both checks only record a failure and
  // run on.
  EXPECT_TRUE(setup_tray(app));
  EXPECT_TRUE(app.tray.has_value());
  // The reference points into app.tray, so app must outlive it.
  return *app.tray;
}

// Entry 3 is the autostart item, as the first test below pins. A shorter menu or another kind of
// entry makes at() or std::get throw. The returned pointer shares the item with the menu, so a
// mark changed by a click shows through it.
std::shared_ptr<desktop::CheckMenuItem> autostart_item(const desktop::TrayIconSpec& tray) {
  return std::get<std::shared_ptr<desktop::CheckMenuItem>>(tray.menu->entries().at(3));
}

// Chooses the menu item as the tray would report it.
void choose(RecordingApp& app, const std::string& id) { app.tray->on_menu_event(app, {id}); }

TEST(TrayMenu, SetupBuildsTheSevenEntriesAndTheIcon) {
  RecordingApp app;
  app.icon = platform::RgbaImage{std::vector<std::uint8_t>(4 * 2 * 2, 0x7f), 2, 2};
  const auto& tray = built_tray(app);

  struct Expected {
    const char* id;
    const char* text;
    int kind;  // the variant index: item, check item, separator
  };
  const Expected expected[] = {
      {"open", "Abrir Brelvik Print", 0},
      {"reload", "Recargar pantalla", 0},
      {"fullscreen", "Pantalla completa (F11)", 0},
      {"autostart", "Iniciar automáticamente con Windows", 1},
      {"launcher", "Cambiar servidor (Nube / LAN)", 0},
      {"", "", 2},
      {"quit", "Salir completamente", 0},
  };
  const auto& entries = tray.menu->entries();
  // The loop indexes expected by i, so a different count has to stop the test here.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(int(entries[i].index()), expected[i].kind) << i;
    // Stays null for the separator, which has no id or text to compare.
    const desktop::MenuItemSpec* spec = nullptr;
    if (auto* item = std::get_if<std::shared_ptr<desktop::MenuItem>>(&entries[i])) spec = &(*item)->spec();
    if (auto* check = std::get_if<std::shared_ptr<desktop::CheckMenuItem>>(&entries[i]))
      spec = &(*check)->spec();
    if (!spec) continue;
    EXPECT_EQ(spec->id, expected[i].id);
    EXPECT_EQ(spec->text, expected[i].text);
    EXPECT_TRUE(spec->enabled) << spec->id;
    EXPECT_FALSE(spec->accelerator.has_value()) << spec->id;
  }
  EXPECT_EQ(tray.tooltip, "Brelvik Print \u00b7 Impresor");
  EXPECT_FALSE(tray.title.has_value());
  EXPECT_FALSE(tray.menu_on_left_click);
  ASSERT_TRUE(tray.icon.has_value());
  EXPECT_EQ(tray.icon->width, 2u);
  EXPECT_EQ(tray.activate_item_id, "open");
  EXPECT_TRUE(tray.on_menu_event && tray.on_icon_event);

  // The page's command finds the very item the menu shows.
  auto* state = find_autostart_menu_state(app);
  ASSERT_NE(state, nullptr);
  // Compares the addresses of the items: an equal copy would not do, since its mark would change
  // without the menu's.
  EXPECT_EQ(state->item, autostart_item(tray));
  // A second registration keeps the first.
  manage_autostart_menu_state(app, AutostartMenuState{nullptr});
  EXPECT_EQ(find_autostart_menu_state(app)->item, autostart_item(tray));
}

TEST(TrayMenu, TheCheckMarkStartsFromTheRegistration) {
  struct Case {
    const char* name;
    std::expected<bool, std::string> answer;
    bool has_facility;
    bool checked;
  };
  // A failed question counts as not registered. In the last row the answer would be true, so the
  // unchecked mark shows that it has no effect without a facility.
  const Case cases[] = {
      {"enabled", true, true, true},
      {"disabled", false, true, false},
      {"question fails", std::unexpected(std::string("sin acceso")), true, false},
      {"no facility", true, false, false},
  };
  for (const auto& c : cases) {
    RecordingApp app;
    app.has_autostart = c.has_facility;
    // Queued before setup, because setup_tray itself asks for the first mark.
    app.autostart_facility.answers = {c.answer};
    EXPECT_EQ(autostart_item(built_tray(app))->is_checked(), c.checked) << c.name;
  }
}

TEST(TrayMenu, SetupFailsWithTheTrayError) {
  RecordingApp app;
  app.tray_error = "sin bandeja";
  auto r = setup_tray(app);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "sin bandeja");
  // Without an icon the tray is built without one.
  RecordingApp plain;
  EXPECT_FALSE(built_tray(plain).icon.has_value());
}

TEST(TrayMenu, ItemsActOnTheMainWindow) {
  struct Case {
    const char* name;
    std::string id;
    std::set<std::string> failing;
    bool visible_before;
    Log log;
    bool visible_after;
  };
  const Log show = {"show", "unminimize", "focus"};
  auto with = [](Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Open runs all three steps whatever fails: with show failing the window stays hidden, yet
  // unminimize and focus are still logged. Launcher navigates first and shows the window even if
  // that failed. Fullscreen shows first, then reads the state, and changes nothing when the read
  // fails. Ids are compared exactly, so "Open" does nothing.
  const Case cases[] = {
      {"open", "open", {}, false, show, true},
      {"open, every step fails", "open", {"show", "unminimize", "focus"}, false, show, false},
      {"reload while hidden", "reload", {}, false, {"eval window.location.reload()"}, false},
      {"reload fails", "reload", {"eval"}, true, {"eval window.location.reload()"}, true},
      {"launcher", "launcher", {}, false,
       with({"navigate " + std::string(context::kLocalOrigin) + "/index.html?manual=1"}, show), true},
      {"launcher, navigation fails", "launcher", {"navigate"}, false,
       with({"navigate " + std::string(context::kLocalOrigin) + "/index.html?manual=1"}, show), true},
      {"fullscreen while hidden", "fullscreen", {}, false,
       with(show, {"is_fullscreen", "fullscreen on"}), true},
      {"fullscreen, state unreadable", "fullscreen", {"is_fullscreen"}, false,
       with(show, {"is_fullscreen"}), true},
      {"unknown id", "Open", {}, false, {}, false},
      {"empty id", "", {}, false, {}, false},
  };
  for (const auto& c : cases) {
    RecordingApp app;
    built_tray(app);
    app.log.clear();
    // Set after setup, so only the click meets the failures and the starting visibility.
    app.window.failing = c.failing;
    app.window.visible = c.visible_before;
    choose(app, c.id);
    EXPECT_EQ(app.log, c.log) << c.name;
    EXPECT_EQ(app.window.visible, c.visible_after) << c.name;
    EXPECT_TRUE(app.exit_codes.empty()) << c.name;
  }
}

TEST(TrayMenu, FullscreenTogglesBackAndWindowlessItemsDoNothing) {
  RecordingApp app;
  built_tray(app);
  // The current state decides each click: off becomes on, then on becomes off.
  choose(app, "fullscreen");
  EXPECT_TRUE(app.window.fullscreen);
  choose(app, "fullscreen");
  EXPECT_FALSE(app.window.fullscreen);

  app.has_window = false;
  app.log.clear();
  for (const char* id : {"open", "reload", "launcher", "fullscreen"}) choose(app, id);
  EXPECT_TRUE(app.log.empty());
}

TEST(TrayMenu, QuitSetsTheFlagAndExitsWithZero) {
  RecordingApp app;
  built_tray(app);
  app.log.clear();
  // A hidden window must stay untouched: quitting neither shows nor focuses it, hence the empty
  // log below.
  app.window.visible = false;
  choose(app, "quit");
  EXPECT_TRUE(get_app_quit_flag(app).is_set());
  EXPECT_EQ(app.exit_codes, std::vector<int>{0});
  EXPECT_TRUE(app.log.empty());
}

TEST(TrayMenu, AutostartToggleDecidesTheMark) {
  using Answers = std::deque<std::expected<bool, std::string>>;
  const auto err = std::unexpected(std::string("sin acceso"));
  struct Case {
    const char* name;
    bool registered;
    // Answers to the questions of the click (the first, then the one after the change).
    Answers answers;
    bool enable_fails, disable_fails;
    Log log;
    bool mark;
  };
  // The first answer decides between enable and disable. A failed change ends there, without a
  // second question, and keeps the old mark. After a successful change the second answer sets the
  // mark; if that question fails, the mark follows the change just made. With a first answer of
  // err, a registered app is enabled again and the mark ends on.
  const Case cases[] = {
      {"enable", false, {}, false, false, {"is_enabled", "enable", "is_enabled"}, true},
      {"disable", true, {}, false, false, {"is_enabled", "disable", "is_enabled"}, false},
      {"enable fails: the mark stays off", false, {}, true, false, {"is_enabled", "enable"}, false},
      {"disable fails: the mark stays on", true, {}, false, true, {"is_enabled", "disable"}, true},
      {"first question fails: counts as off", true, {err}, false, false,
       {"is_enabled", "enable", "is_enabled"}, true},
      {"second question fails after enable", false, {false, err}, false, false,
       {"is_enabled", "enable", "is_enabled"}, true},
      {"second question fails after disable", true, {true, err}, false, false,
       {"is_enabled", "disable", "is_enabled"}, false},
      // What the facility reports wins over what was asked.
      {"enabled but reported off", false, {false, false}, false, false,
       {"is_enabled", "enable", "is_enabled"}, false},
  };
  for (const auto& c : cases) {
    RecordingApp app;
    app.autostart_facility.registered = c.registered;
    auto item = autostart_item(built_tray(app));
    // Setup asks with no answers queued, and the mark then equals registered, the starting point
    // the rows rely on.
    ASSERT_EQ(item->is_checked(), c.registered) << c.name;
    app.log.clear();
    // Queued after setup, whose own question would otherwise use up the first answer.
    app.autostart_facility.answers = c.answers;
    if (c.enable_fails) app.autostart_facility.enable_error = "denegado";
    if (c.disable_fails) app.autostart_facility.disable_error = "denegado";
    // The menu toggles the mark itself on the click, before the handler runs.
    (void)item->set_checked(!item->is_checked());
    // The handler must set the mark itself, whatever the click's flip left. In "enable fails" the
    // mark starts off, goes on with the click, and is put back off here.
    choose(app, "autostart");
    EXPECT_EQ(app.log, c.log) << c.name;
    EXPECT_EQ(item->is_checked(), c.mark) << c.name;
  }
}

TEST(TrayMenu, AutostartToggleShowsTheMarkAndDropsItsFailure) {
  RecordingApp app;
  auto item = autostart_item(built_tray(app));
  std::vector<bool> shown;
  // The view notes each mark it is given and then fails. Two entries in shown prove that the first
  // failure neither stopped the handler nor detached the view.
  item->attach_view([&](bool on) -> desktop::Result<void> {
    shown.push_back(on);
    return std::unexpected(std::string("el menú ya no existe"));
  });
  // No flip precedes these clicks, so the values shown come from the handler: the first click
  // turns autostart on, the second off.
  choose(app, "autostart");
  choose(app, "autostart");
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));

  // Without the facility the mark shows the state before the click.
  RecordingApp bare;
  bare.has_autostart = false;
  auto mark = autostart_item(built_tray(bare));
  (void)mark->set_checked(true);
  // The mark started off, the line above flipped it on as a click would, and the handler puts it
  // back off.
  choose(bare, "autostart");
  EXPECT_FALSE(mark->is_checked());
}

TEST(TrayIcon, OnlyTheLeftButtonReleasedShowsTheWindow) {
  using Kind = desktop::TrayIconEvent::Kind;
  using desktop::MouseButton;
  using desktop::MouseButtonState;
  struct Case {
    Kind kind;
    MouseButton button;
    MouseButtonState state;
    bool shows;
  };
  // Button and state count only for a click: the double click, enter, move and leave rows carry
  // left and up as well and still show nothing.
  const Case cases[] = {
      {Kind::click, MouseButton::left, MouseButtonState::up, true},
      {Kind::click, MouseButton::left, MouseButtonState::down, false},
      {Kind::click, MouseButton::right, MouseButtonState::up, false},
      {Kind::click, MouseButton::right, MouseButtonState::down, false},
      {Kind::click, MouseButton::middle, MouseButtonState::up, false},
      {Kind::double_click, MouseButton::left, MouseButtonState::up, false},
      {Kind::enter, MouseButton::left, MouseButtonState::up, false},
      {Kind::move, MouseButton::left, MouseButtonState::up, false},
      {Kind::leave, MouseButton::left, MouseButtonState::up, false},
  };
  for (const auto& c : cases) {
    RecordingApp app;
    const auto& tray = built_tray(app);
    app.log.clear();
    tray.on_icon_event(app, {c.kind, c.button, c.state});
    EXPECT_EQ(app.log, c.shows ? Log({"show", "unminimize", "focus"}) : Log())
        << int(c.kind) << " " << int(c.button) << " " << int(c.state);
  }
}

}  // namespace
}  // namespace brelvik::shell
