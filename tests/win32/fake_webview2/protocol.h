#pragma once
// The control link between a test and the fake WebView2 inside brelvik-print.exe.
//
// The test listens on 127.0.0.1 and starts the program with the port in kPortVariable; the fake
// connects when the program creates its first environment. Both sides send one JSON object per
// line (UTF-8, '\n' ends it). The test asks, the fake answers; every request carries "seq", which
// its answer repeats, so an answer that comes after the test stopped waiting is recognised.
//
// Requests ("op"):
//   state     {"since": N}  what the fake recorded; "posted" from index N on (default 0)
//   post      {"source", "json", "count"}  raises WebMessageReceived count times (default 1) as a
//             top document at source would with the message whose JSON form is json
//   request   {"uri", "method", "context"}  raises WebResourceRequested as the web view would and
//             answers what the host put in the response, the content read whole
//   navigate  {"uri"}  a navigation that the page itself starts (a link, location.replace)
//   new_window {"uri"}  raises NewWindowRequested as window.open would
// Answers: {"seq", "ok": true, ...} or {"seq", "ok": false, "error": text}.
namespace brelvik::fake_webview2 {

inline constexpr wchar_t kPortVariable[] = L"BRELVIK_FAKE_WEBVIEW2_PORT";
// "environment": the loader finds no runtime (as when none is installed); "controller": the
// runtime fails to make the controller.
inline constexpr wchar_t kFailVariable[] = L"BRELVIK_FAKE_WEBVIEW2_FAIL";

}  // namespace brelvik::fake_webview2
