/*
 * Checks the commands that read and change the autostart registration and keep the check mark in
 * the tray menu in step with it. Each test uses a `RecordingApp`, whose autostart facility reports
 * its own registration unless a test sets other answers. The mark exists only after `setup_tray`,
 * and `set_autostart_enabled` moves it only when both the change and the query that verifies it
 * have succeeded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/recording_app.h"
#include "shell/autostart_commands.h"
#include "shell/tray_menu.h"

namespace brelvik::shell {
namespace {

using test::RecordingApp;

// The tray has to be set up first, since the lookup finds no state without it.
std::shared_ptr<desktop::CheckMenuItem> tray_mark(RecordingApp& app) {
  EXPECT_TRUE(setup_tray(app));
  return find_autostart_menu_state(app)->item;
}

TEST(AutostartCommands, GetAnswersTheRegistrationOrTheMessage) {
  RecordingApp app;
  EXPECT_EQ(get_autostart_enabled(app), false);
  app.autostart_facility.registered = true;
  EXPECT_EQ(get_autostart_enabled(app), true);
  // Replaces the facility's own answer with a failure; the command puts its prefix before the
  // text.
  app.autostart_facility.answers = {std::unexpected(std::string("sin acceso"))};
  EXPECT_EQ(get_autostart_enabled(app).error(), "No se pudo consultar el inicio automático: sin acceso");
  // An app without the facility gives an error with its own reason, not a plain false.
  app.has_autostart = false;
  EXPECT_EQ(get_autostart_enabled(app).error(),
            "No se pudo consultar el inicio automático: el inicio automático no está disponible");
}

TEST(AutostartCommands, SetChangesTheRegistrationAndTheMarkFollows) {
  RecordingApp app;
  auto mark = tray_mark(app);
  EXPECT_EQ(set_autostart_enabled(app, true), true);
  EXPECT_TRUE(app.autostart_facility.registered);
  EXPECT_TRUE(mark->is_checked());
  EXPECT_EQ(get_autostart_enabled(app), true);
  EXPECT_EQ(set_autostart_enabled(app, false), false);
  EXPECT_FALSE(mark->is_checked());
  // Nothing registered: disabling again still succeeds.
  EXPECT_EQ(set_autostart_enabled(app, false), false);

  // The answer is what the facility reports after the change.
  app.autostart_facility.answers = {false};
  // The facility accepts the change but still reports false. Both the answer and the mark follow
  // that report, not the value requested.
  EXPECT_EQ(set_autostart_enabled(app, true), false);
  EXPECT_FALSE(mark->is_checked());
}

TEST(AutostartCommands, FailuresCarryTheirMessageAndLeaveTheMark) {
  struct Case {
    const char* name;
    bool enabled;
    bool enable_fails, disable_fails, verify_fails;
    std::string message;
  };
  const Case cases[] = {
      {"enable fails", true, true, false, false, "No se pudo activar el inicio automático: denegado"},
      {"disable fails", false, false, true, false,
       "No se pudo desactivar el inicio automático: denegado"},
      {"verify fails after enable", true, false, false, true,
       "No se pudo verificar el inicio automático: sin acceso"},
      {"verify fails after disable", false, false, false, true,
       "No se pudo verificar el inicio automático: sin acceso"},
  };
  for (const auto& c : cases) {
    // Both starting positions are needed: a mark wrongly set to the requested value would go
    // unnoticed if it already stood there.
    for (bool mark_before : {false, true}) {
      RecordingApp app;
      auto mark = tray_mark(app);
      (void)mark->set_checked(mark_before);
      if (c.enable_fails) app.autostart_facility.enable_error = "denegado";
      if (c.disable_fails) app.autostart_facility.disable_error = "denegado";
      // Here the change itself goes through and only the query after it fails, so the mark stays
      // as it was even though the registration may have changed.
      if (c.verify_fails) app.autostart_facility.answers = {std::unexpected(std::string("sin acceso"))};
      auto r = set_autostart_enabled(app, c.enabled);
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error(), c.message) << c.name;
      EXPECT_EQ(mark->is_checked(), mark_before) << c.name;
    }
  }
}

TEST(AutostartCommands, WorkWithoutTrayAndDropAMarkThatFails) {
  // Before the tray exists there is no mark to keep in step.
  RecordingApp app;
  // The command still changes the registration and answers normally when there is no mark to
  // update.
  EXPECT_EQ(set_autostart_enabled(app, true), true);
  EXPECT_EQ(find_autostart_menu_state(app), nullptr);

  auto mark = tray_mark(app);
  // From here on every update of the visible mark fails. The command must still succeed, because
  // the registration has changed and the mark only displays it.
  mark->attach_view([](bool) -> desktop::Result<void> {
    return std::unexpected(std::string("el menú ya no existe"));
  });
  EXPECT_EQ(set_autostart_enabled(app, false), false);

  RecordingApp bare;
  bare.has_autostart = false;
  // Without the facility the change fails at its first step, so the prefix names the requested
  // direction rather than the verification.
  EXPECT_EQ(set_autostart_enabled(bare, true).error(),
            "No se pudo activar el inicio automático: el inicio automático no está disponible");
  EXPECT_EQ(set_autostart_enabled(bare, false).error(),
            "No se pudo desactivar el inicio automático: el inicio automático no está disponible");
}

}  // namespace
}  // namespace brelvik::shell
