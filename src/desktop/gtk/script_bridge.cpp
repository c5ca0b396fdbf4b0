#include "desktop/gtk/script_bridge.h"

#include <gtk/gtk.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "context/admission.h"
#include "desktop/gtk/gtk_app.h"
#include "desktop/gtk/module_commands.h"
#include "desktop/script_call.h"

namespace brelvik::desktop::gtk {

// Message format. Page -> relay: a CustomEvent "brelvik:invoke" on window whose detail is the
// JSON text {id, cmd, args} where args is a string, the arguments' JSON text as the page wrote
// it. Relay -> C++: the JSON text {key, cmd, args, href} with that same text, unread, so the
// bridge's argument parser sees exactly what the page sent (numbers beyond what a script's
// reader keeps included).
// C++ -> relay: the envelope {"ok":value} or {"err":value}, or null for a call that gets no
// answer. Relay -> page: "brelvik:reply" with the detail {"id":N,"ok":value} or
// {"id":N,"err":value}. Only JSON text crosses between the worlds.
std::string relay_script(std::string_view invoke_key) {
  std::string key = nlohmann::json(std::string(invoke_key)).dump();
  return "(() => {\n  const KEY = " + key + ";\n" +
         R"JS(  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.brelvik;
  if (!handler) return;
  const target = window;
  const parse = JSON.parse, stringify = JSON.stringify;
  target.addEventListener('brelvik:invoke', (ev) => {
    if (typeof ev.detail !== 'string') return;
    let msg;
    try { msg = parse(ev.detail); } catch (e) { return; }
    if (!msg || typeof msg !== 'object' || !Number.isSafeInteger(msg.id) || typeof msg.cmd !== 'string' ||
        typeof msg.args !== 'string') return;
    const id = msg.id;
    const out = stringify({ key: KEY, cmd: msg.cmd, args: msg.args, href: location.href });
    handler.postMessage(out).then((env) => {
      if (typeof env !== 'string' || env.length < 2 || env[0] !== '{') return;
      target.dispatchEvent(new CustomEvent('brelvik:reply', { detail: '{"id":' + id + ',' + env.slice(1) }));
    }, () => {});
  });
})();
)JS";
}

namespace {

// The reply object belongs to the event loop: it is released there whoever drops the last copy.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

void release_pending(PendingReply* p) {
  webkit_script_message_reply_unref(p->reply);
  g_object_unref(p->context);
  delete p;
}

std::shared_ptr<PendingReply> hold_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto* p =
      new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))};
  return std::shared_ptr<PendingReply>(p, [](PendingReply* q) {
    if (g_main_context_is_owner(g_main_context_default())) {
      release_pending(q);
    } else {
      g_main_context_invoke(
          nullptr,
          [](gpointer d) -> gboolean {
            release_pending(static_cast<PendingReply*>(d));
            return G_SOURCE_REMOVE;
          },
          q);
    }
  });
}

void send_envelope(PendingReply& p, const char* text) {
  JSCValue* v = text ? jsc_value_new_string(p.context, text) : jsc_value_new_null(p.context);
  webkit_script_message_reply_return_value(p.reply, v);
  g_object_unref(v);
}

struct Delivery {
  std::shared_ptr<PendingReply> pending;
  std::string envelope;
};

ReplyChannel make_channel(std::shared_ptr<PendingReply> pending) {
  return ReplyChannel([pending = std::move(pending)](bool ok, std::string json) {
    auto* d = new Delivery{pending, reply_envelope(ok, json)};
    // Runs at once on the event loop; from a worker it waits for the loop.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* dd = static_cast<Delivery*>(data);
          send_envelope(*dd->pending, dd->envelope.c_str());
          return G_SOURCE_REMOVE;
        },
        d, [](gpointer data) { delete static_cast<Delivery*>(data); });
  });
}

struct Origin {
  std::string scheme, host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(const char* uri) {
  if (!uri) return std::nullopt;
  GUri* u = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!u) return std::nullopt;
  Origin o;
  auto lower = [](const char* t) {
    std::string r = t ? t : "";
    for (auto& c : r) c = g_ascii_tolower(c);
    return r;
  };
  o.scheme = lower(g_uri_get_scheme(u));
  o.host = lower(g_uri_get_host(u));
  o.port = g_uri_get_port(u);
  if (o.port == -1) {
    if (o.scheme == "http")
      o.port = 80;
    else if (o.scheme == "https")
      o.port = 443;
  }
  g_uri_unref(u);
  return o;
}

}  // namespace

void GtkApp::handle_message(GtkAppWindow& window, JSCValue* value,
                            WebKitScriptMessageReply* reply) {
  auto pending = hold_reply(reply, jsc_value_get_context(value));
  auto drop = [&] { send_envelope(*pending, nullptr); };
  if (!jsc_value_is_string(value) || !window.alive()) return drop();
  gchar* text = jsc_value_to_string(value);
  auto call = read_relay_call(text ? text : "");
  g_free(text);
  if (!call) return drop();

  // The relay stamps the top document's address; a document that is no longer (or not) the one
  // the web view shows cannot speak for it.
  const char* view_uri = webkit_web_view_get_uri(window.webview());
  auto page = origin_of(call->href.c_str());
  auto shown = origin_of(view_uri);
  if (!page || !shown || !(*page == *shown)) return drop();

  CallerInfo caller;
  caller.local = shown->scheme == kLocalScheme && shown->host == kLocalHost;
  caller.url = call->href;
  caller.window_label = std::string(window.label());
  caller.webview_label = std::string(window.label());

  RoutedCall routed = route_call(spec_.admit, invoke_key_, *call, caller);
  if (routed.outcome == AdmitOutcome::drop) return drop();
  ReplyChannel channel = make_channel(pending);
  if (routed.outcome == AdmitOutcome::reject) return channel.reject(routed.text);
  if (routed.outcome == AdmitOutcome::module) {
    if (!handle_module_command(*this, window, call->cmd, routed.args, channel))
      channel.reject(context::command_not_found(call->cmd));
    return;
  }
  bool handled = false;
  if (builder_.command_handler_) {
    InvokeCall invoke{call->cmd, std::move(routed.args), &window, this, channel};
    handled = builder_.command_handler_(std::move(invoke));
  }
  if (!handled) channel.reject(context::command_not_found(call->cmd));
}

}  // namespace brelvik::desktop::gtk
