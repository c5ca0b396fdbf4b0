/*
 * Builds a tray from a seven-entry menu and checks it through raw Win32 handles. Menu texts and
 * check marks are read back from the HMENU, while clicks are imitated by sending the tray's window
 * the messages a real click would cause. The handlers append to vectors owned by each test, and
 * SendMessageW returns after the window has handled the message, so the results can be read at
 * once without a message loop. The conversion of pixels to an icon is tested on its own, without a
 * tray.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "desktop/win32/win32_tray.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

using Kind = TrayMenuEntry::Kind;

// The agent's menu.
TraySpec agent_tray(std::vector<std::string>& menu_events,
                    std::vector<TrayIconEvent>& icon_events) {
  TraySpec spec;
  // The separator has no id or text but still takes a position, so the quit entry sits at position
  // 6 and the menu counts seven items.
  spec.menu = {{Kind::item, "open", "Abrir Brelvik Print"},
               {Kind::item, "reload", "Recargar pantalla"},
               {Kind::item, "fullscreen", "Pantalla completa (F11)"},
               {Kind::check, "autostart", "Iniciar automáticamente con Windows", true, true},
               {Kind::item, "launcher", "Cambiar servidor (Nube / LAN)"},
               {Kind::separator, "", ""},
               {Kind::item, "quit", "Salir completamente"}};
  spec.tooltip = "Brelvik Print · Impresor";
  platform::RgbaImage icon;
  icon.width = icon.height = 16;
  icon.rgba.assign(16 * 16 * 4, 0);
  // Each step is one pixel of four bytes. Red is set everywhere, and alpha is 0 for even pixels
  // and 255 for odd ones: i = 4 is pixel 1, opaque. As the rows are 16 wide, this makes vertical
  // stripes.
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    icon.rgba[i] = 0xD0;
    icon.rgba[i + 3] = (i / 4) % 2 ? 255 : 0;
  }
  spec.icon = icon;
  // Both handlers hold references to the caller's vectors, so the vectors must outlive the spec
  // and the tray made from it. The tests declare them before the tray for this reason.
  spec.on_menu = [&](const std::string& id) { menu_events.push_back(id); };
  spec.on_icon = [&](const TrayIconEvent& ev) { icon_events.push_back(ev); };
  return spec;
}

// Looks the entry up by position, not by command number. The zeroed buffer yields an empty string
// if no text is copied.
std::string menu_text(HMENU menu, UINT position) {
  wchar_t buf[128] = {};
  GetMenuStringW(menu, position, buf, 128, MF_BYPOSITION);
  return platform::from_wide(buf);
}

TEST(Win32Tray, MenuEntriesInOrderWithTheCheckMark) {
  std::vector<std::string> menu_events;
  std::vector<TrayIconEvent> icon_events;
  auto tray = Win32Tray::create(agent_tray(menu_events, icon_events));
  ASSERT_TRUE(tray.has_value()) << tray.error();
  HMENU menu = (*tray)->menu();
  ASSERT_EQ(GetMenuItemCount(menu), 7);
  EXPECT_EQ(menu_text(menu, 0), "Abrir Brelvik Print");
  EXPECT_EQ(menu_text(menu, 3), "Iniciar automáticamente con Windows");
  EXPECT_TRUE(GetMenuState(menu, 5, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(menu_text(menu, 6), "Salir completamente");
  const UINT autostart = (*tray)->command_of("autostart");
  EXPECT_TRUE(GetMenuState(menu, autostart, MF_BYCOMMAND) & MF_CHECKED);
  // The mark is read again from the menu itself, so a change kept only in the tray's own data
  // would fail here.
  ASSERT_TRUE((*tray)->set_checked("autostart", false).has_value());
  EXPECT_FALSE(GetMenuState(menu, autostart, MF_BYCOMMAND) & MF_CHECKED);
  // No entry has this id, which must be reported as an error.
  EXPECT_FALSE((*tray)->set_checked("nada", true).has_value());
  // Wine without a display has no notification area: the icon waits for the taskbar there.
  if ((*tray)->icon_shown()) {
    EXPECT_TRUE((*tray)->set_tooltip("Brelvik Print").has_value());
  }
}

TEST(Win32Tray, MenuCommandsAndIconClicksReachTheHandlers) {
  std::vector<std::string> menu_events;
  std::vector<TrayIconEvent> icon_events;
  auto tray = Win32Tray::create(agent_tray(menu_events, icon_events));
  ASSERT_TRUE(tray.has_value()) << tray.error();
  HWND hwnd = (*tray)->window();
  for (const char* id : {"quit", "open", "autostart"}) {
    // A zero high word and a zero LPARAM mark the command as coming from a menu. The ids are sent
    // out of menu order, so the recorded list shows that each command finds its own entry.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM((*tray)->command_of(id), 0), 0);
  }
  EXPECT_EQ(menu_events, (std::vector<std::string>{"quit", "open", "autostart"}));

  // The mouse message travels in LPARAM. Each of the five messages must produce exactly one event,
  // in the order sent; the release of the left button is a click with state up.
  SendMessageW(hwnd, Win32Tray::kCallbackMessage, 1, WM_LBUTTONDOWN);
  SendMessageW(hwnd, Win32Tray::kCallbackMessage, 1, WM_LBUTTONUP);
  SendMessageW(hwnd, Win32Tray::kCallbackMessage, 1, WM_LBUTTONDBLCLK);
  SendMessageW(hwnd, Win32Tray::kCallbackMessage, 1, WM_MBUTTONUP);
  SendMessageW(hwnd, Win32Tray::kCallbackMessage, 1, WM_MOUSEMOVE);
  ASSERT_EQ(icon_events.size(), 5u);
  EXPECT_EQ(icon_events[0].button, TrayMouseButton::left);
  EXPECT_EQ(icon_events[0].state, TrayButtonState::down);
  EXPECT_EQ(icon_events[1].kind, TrayIconEventKind::click);
  EXPECT_EQ(icon_events[1].state, TrayButtonState::up);
  EXPECT_EQ(icon_events[2].kind, TrayIconEventKind::double_click);
  EXPECT_EQ(icon_events[3].button, TrayMouseButton::middle);
  EXPECT_EQ(icon_events[4].kind, TrayIconEventKind::move);
}

TEST(IconFromRgba, KeepsSizeAndRefusesBadBuffers) {
  platform::RgbaImage image;
  image.width = image.height = 32;
  image.rgba.assign(32 * 32 * 4, 0x80);
  HICON icon = icon_from_rgba(image);
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  // GetIconInfo hands out new bitmaps that the caller must delete. DestroyIcon does not free them.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  // A 32 x 32 image needs 4096 bytes. With 4095 the conversion must return null instead of reading
  // past the end.
  image.rgba.pop_back();
  EXPECT_EQ(icon_from_rgba(image), nullptr);
}

}  // namespace
}  // namespace brelvik::desktop::win32
