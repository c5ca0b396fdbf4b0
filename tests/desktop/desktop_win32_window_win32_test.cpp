/*
 * Creates real windows and compares what Win32Window reports with what the system says about the
 * same HWND. Spec sizes are logical units of the client area, whereas Win32 calls take pixels of
 * the whole window, so the tests add the frame and apply the scale when they cross over. A
 * placement travels from capture_state through the serialized text to apply_state on a second
 * window. Handlers run inside the message calls, and pump drains the queue where posted messages
 * could still change the state.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "desktop/win32/win32_window.h"

namespace brelvik::desktop::win32 {
namespace {

// Smaller than the agent's window: Wine's display-less driver has a 1024 x 768 screen, and a window
// never starts larger than its screen.
WindowSpec main_spec() {
  WindowSpec s;
  s.label = "main";
  s.title = "Brelvik Print · Impresor Automático";
  s.width = 800;
  s.height = 560;
  s.min_width = 640;
  s.min_height = 480;
  s.x = 40;
  s.y = 30;
  return s;
}

void pump() {
  // PeekMessageW returns false on an empty queue, so the loop ends there; GetMessageW would block
  // instead.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Turns client pixels back into logical units. At a scale of 1.25, 1000 pixels become 800. Adding
// 0.5 rounds to the nearest unit, since the cast alone would cut 799.6 down to 799.
SIZE content_size(HWND hwnd, double scale) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return {static_cast<LONG>((r.right - r.left) / scale + 0.5),
          static_cast<LONG>((r.bottom - r.top) / scale + 0.5)};
}

TEST(Win32Window, CreatedFromTheSpecWithItsTitleSizeAndMinimum) {
  auto w = Win32Window::create(main_spec(), nullptr);
  ASSERT_TRUE(w.has_value()) << w.error();
  Win32Window& win = **w;
  EXPECT_EQ(win.label(), "main");
  EXPECT_EQ(win.is_visible(), true);
  wchar_t title[128] = {};
  GetWindowTextW(win.hwnd(), title, 128);
  // The UTF-8 title of the spec must arrive as UTF-16. The escapes spell out the two characters
  // outside ASCII.
  EXPECT_STREQ(title, L"Brelvik Print \u00b7 Impresor Autom\u00e1tico");
  const SIZE size = content_size(win.hwnd(), win.scale());
  EXPECT_EQ(size.cx, 800);
  EXPECT_EQ(size.cy, 560);
  // The window cannot be made smaller than its minimum.
  MINMAXINFO mm{};
  // The window procedure fills the structure before the call returns. It starts zeroed, so a
  // minimum left unset would fail below.
  SendMessageW(win.hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  // The spec's minimum is for the content, but the track size covers the frame too.
  // AdjustWindowRectEx grows the rectangle outwards, so left and top may turn negative and the
  // differences are what count. If the frame adds 16 to the width, 656 is expected at scale 1.0
  // and 984 at 1.5.
  RECT frame{0, 0, 640, 480};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(win.hwnd(), GWL_STYLE)), FALSE,
                     0);
  EXPECT_EQ(mm.ptMinTrackSize.x, static_cast<LONG>((frame.right - frame.left) * win.scale() + 0.5));
  EXPECT_EQ(mm.ptMinTrackSize.y, static_cast<LONG>((frame.bottom - frame.top) * win.scale() + 0.5));
  // On a window straight from create, both calls must report an error instead of pretending to
  // succeed.
  EXPECT_FALSE(win.eval("1").has_value());
  EXPECT_FALSE(win.navigate("https://brelvik.example/").has_value());
}

TEST(Win32Window, HideShowAndUnminimize) {
  auto w = Win32Window::create(main_spec(), nullptr);
  ASSERT_TRUE(w.has_value());
  Win32Window& win = **w;
  ASSERT_TRUE(win.hide().has_value());
  EXPECT_EQ(win.is_visible(), false);
  ASSERT_TRUE(win.show().has_value());
  EXPECT_EQ(win.is_visible(), true);
  // Minimized behind the wrapper's back, so unminimize has to work without an earlier call of its
  // own.
  ShowWindow(win.hwnd(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(win.hwnd()));
  ASSERT_TRUE(win.unminimize().has_value());
  EXPECT_FALSE(IsIconic(win.hwnd()));
  EXPECT_TRUE(win.set_focus().has_value());
}

TEST(Win32Window, FullScreenCoversTheMonitorAndGoesBackToThePlacement) {
  auto w = Win32Window::create(main_spec(), nullptr);
  ASSERT_TRUE(w.has_value());
  Win32Window& win = **w;
  RECT before{};
  GetWindowRect(win.hwnd(), &before);
  ASSERT_TRUE(win.set_fullscreen(true).has_value());
  EXPECT_EQ(win.is_fullscreen(), true);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(win.hwnd(), MONITOR_DEFAULTTONEAREST), &mi);
  RECT during{};
  GetWindowRect(win.hwnd(), &during);
  // rcMonitor is the full monitor, including the part a taskbar occupies, which rcWork would leave
  // out.
  EXPECT_TRUE(EqualRect(&during, &mi.rcMonitor));
  EXPECT_EQ(GetWindowLongPtrW(win.hwnd(), GWL_STYLE) & WS_CAPTION, 0);
  // Saved while in full screen, the placement is the one to go back to.
  const WindowStateRecord saved = win.capture_state();
  EXPECT_TRUE(saved.fullscreen);
  // This is the logical width of the windowed placement, not the monitor's width.
  EXPECT_EQ(saved.width, 800u);
  ASSERT_TRUE(win.set_fullscreen(false).has_value());
  EXPECT_EQ(win.is_fullscreen(), false);
  RECT after{};
  GetWindowRect(win.hwnd(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  // WS_CAPTION is made of two bits, so the result is compared with the whole mask; a nonzero test
  // would pass with only the border back.
  EXPECT_EQ(GetWindowLongPtrW(win.hwnd(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
}

TEST(Win32Window, PlacementRoundTripsThroughTheStateFile) {
  auto w = Win32Window::create(main_spec(), nullptr);
  ASSERT_TRUE(w.has_value());
  Win32Window& first = **w;
  // SetWindowPos takes the outer size, so the frame is added around a content of 700 x 500.
  RECT frame{0, 0, 700, 500};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(first.hwnd(), GWL_STYLE)), FALSE,
                     0);
  const double s = first.scale();
  // Place and size go in as pixels: at scale 1.5, x is 180, and capture_state must give 120 again.
  SetWindowPos(first.hwnd(), nullptr, static_cast<int>(120 * s), static_cast<int>(80 * s),
               static_cast<int>((frame.right - frame.left) * s),
               static_cast<int>((frame.bottom - frame.top) * s), SWP_NOZORDER);
  pump();
  const WindowStateRecord r = first.capture_state();
  EXPECT_EQ(r.width, 700u);
  EXPECT_EQ(r.height, 500u);
  EXPECT_EQ(r.x, 120);
  EXPECT_EQ(r.y, 80);
  // The previous place is the current one here, not the 40, 30 the window was created at.
  EXPECT_EQ(r.prev_x, 120);
  EXPECT_EQ(r.prev_y, 80);
  EXPECT_FALSE(r.maximized);
  EXPECT_TRUE(r.visible);
  EXPECT_TRUE(r.decorated);
  EXPECT_FALSE(r.fullscreen);

  const auto file = parse_window_state(serialize_window_state({{"main", r}}));
  ASSERT_EQ(file.count("main"), 1u);
  // The second window starts with the spec's 800 x 560, so an equal record below can only come
  // from apply_state.
  auto w2 = Win32Window::create(main_spec(), nullptr);
  ASSERT_TRUE(w2.has_value());
  Win32Window& second = **w2;
  second.apply_state(file.at("main"), bits(StateFlags::all));
  pump();
  EXPECT_EQ(second.capture_state(), r);

  // Maximized: restored maximized, and back at the saved place when un-maximized.
  WindowStateRecord maximized = r;
  maximized.maximized = true;
  second.apply_state(maximized, bits(StateFlags::all));
  pump();
  EXPECT_TRUE(IsZoomed(second.hwnd()));
  ShowWindow(second.hwnd(), SW_RESTORE);
  // The whole record matches again, including maximized as false, so being maximized did not
  // overwrite the normal placement.
  EXPECT_EQ(second.capture_state(), r);
}

TEST(Win32Window, CloseRequestCanBeCancelled) {
  // Declared before the window, these outlive it, and its handler can still write to them while it
  // is being destroyed.
  int requests = 0;
  bool cancel = true;
  bool destroyed = false;
  auto w = Win32Window::create(main_spec(), [&](Win32Window&, WindowEvent& ev) {
    if (ev.kind() == WindowEventKind::close_requested) {
      ++requests;
      if (cancel) ev.prevent_close();
    }
    if (ev.kind() == WindowEventKind::destroyed) destroyed = true;
  });
  ASSERT_TRUE(w.has_value());
  // The handle is copied now because the second close destroys the native window while w still
  // holds its object.
  HWND hwnd = (*w)->hwnd();
  // The handler has run when this returns. The first close is counted and cancelled; the second,
  // with cancel false, is counted and goes through.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(destroyed);
  cancel = false;
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(requests, 2);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(destroyed);
}

TEST(WindowStateFilePath, InTheRoamingFolderUnderTheIdentifier) {
  const std::string path = window_state_file_path("example.brelvik.print", ".window-state.json");
  // Only the end of the path is fixed, as the part before it depends on the user's profile.
  EXPECT_TRUE(path.ends_with("\\example.brelvik.print\\.window-state.json")) << path;
  EXPECT_NE(path.find("AppData\\Roaming"), std::string::npos) << path;
}

}  // namespace
}  // namespace brelvik::desktop::win32
