// The script bridge on WebView2: the relay and page scripts of each window's web view, and the
// page's calls from the web-message channel to their answers.
#include <optional>

#include "context/admission.h"
#include "desktop/script_call.h"
#include "desktop/win32/win32_app.h"
#include "url/url.h"

namespace brelvik::desktop::win32 {
namespace {

struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(std::string_view address) {
  auto u = url::parse_url(address);
  if (!u || !u->host) return std::nullopt;
  return Origin{u->scheme, u->hostname(), u->port_text()};
}

// The relay names its calls "<document>.<n>": short, and nothing that needs escaping in an answer.
bool relay_call_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.')) return false;
  return true;
}

}  // namespace

Result<void> Win32App::attach_web_view(Win32Window& window, const WindowSpec& ws) {
  if (!web_runtime_) {
    auto loaded = WebView2Runtime::load(spec_.identifier);
    if (!loaded) return std::unexpected(loaded.error());
    web_runtime_ = std::move(*loaded);
  }
  WebViewSetup setup;
  setup.scripts.push_back(webview2_relay_script(invoke_key_));
  for (const auto& script : spec_.page_scripts) setup.scripts.push_back(top_frame_only(script));
  setup.javascript = !ws.javascript_disabled;
  setup.assets = spec_.assets;
  // The host belongs to the window, so it never calls back into a window that is gone.
  setup.on_message = [this, w = &window](WebMessage m) { handle_web_message(*w, std::move(m)); };
  auto host = WebView2Host::create(*web_runtime_, window.hwnd(), window.label(), std::move(setup));
  if (!host) return std::unexpected(host.error());
  window.attach_web_view(std::move(*host));
  return {};
}

// Dropped (unanswered) unless the message is the relay's envelope from the document the window
// shows; then admitted exactly as on Linux, and the answer goes back to that document only.
void Win32App::handle_web_message(Win32Window& window, WebMessage m) {
  if (exiting_ || window.hwnd() == nullptr) return;
  auto call = read_relay_call(m.text);
  if (!call || !call->id || !relay_call_id(*call->id)) return;

  // The runtime's Source names the top document that posted; it must be the one shown, and the
  // address the relay stamped must agree with it.
  auto source = origin_of(m.source);
  auto shown = origin_of(m.shown);
  auto page = origin_of(call->href);
  if (!source || !shown || !page || !(*source == *shown) || !(*page == *source)) return;

  CallerInfo caller;
  caller.local = context::classify_caller(m.source).kind == context::CallerOrigin::Kind::kLocal;
  caller.url = m.source;
  caller.window_label = std::string(window.label());
  caller.webview_label = std::string(window.label());

  RoutedCall routed = route_call(spec_.admit, invoke_key_, *call, caller);
  if (routed.outcome == AdmitOutcome::drop) return;

  auto deliver = [this, label = caller.window_label, document = m.document, id = *call->id](
                     bool ok, std::string json) {
    Win32Window* w = find_window(label);
    if (w && w->web_view())
      (void)w->web_view()->post_to(document, id + " " + reply_envelope(ok, json));
  };
  if (routed.outcome == AdmitOutcome::reject) return loop_channel(deliver).reject(routed.text);
  if (routed.outcome == AdmitOutcome::module) {
    ReplyChannel channel = loop_channel(deliver);
    if (!handle_module_command(window, call->cmd, routed.args, channel))
      channel.reject(context::command_not_found(call->cmd));
    return;
  }
  invoke(window, call->cmd, std::move(routed.args), deliver);
}

}  // namespace brelvik::desktop::win32
