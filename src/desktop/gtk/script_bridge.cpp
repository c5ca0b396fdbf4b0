#include "desktop/gtk/script_bridge.h"

#include <gtk/gtk.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "desktop/gtk/gtk_app.h"
#include "desktop/gtk/module_commands.h"

namespace brelvik::desktop::gtk {

// Message format. Page -> relay: a CustomEvent "__brelvik:call" on document whose detail is
// JSON text {id, key, cmd, args} (or {id, key, cmd, bytes: [0..255]} for a byte payload).
// Relay -> C++: JSON text {key, cmd, args|bytes, href}. C++ -> relay: an envelope {"ok":value}
// or {"err":value}, or null for a call that gets no answer. Relay -> page: "__brelvik:reply"
// with detail {"id":id,"r":envelope}. Details are strings: objects do not cross worlds.
std::string relay_script() {
  return R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.brelvik;
  if (!handler) return;
  const doc = document;
  doc.addEventListener('__brelvik:call', (ev) => {
    if (typeof ev.detail !== 'string') return;
    let msg;
    try { msg = JSON.parse(ev.detail); } catch (e) { return; }
    if (!msg || typeof msg !== 'object' || !Number.isSafeInteger(msg.id)) return;
    const out = { key: msg.key, cmd: msg.cmd, href: location.href };
    if (Array.isArray(msg.bytes)) out.bytes = msg.bytes; else out.args = msg.args;
    const id = msg.id;
    handler.postMessage(JSON.stringify(out)).then((env) => {
      if (typeof env !== 'string') return;
      doc.dispatchEvent(new CustomEvent('__brelvik:reply', { detail: '{"id":' + id + ',"r":' + env + '}' }));
    }, () => {});
  }, true);
})();
)JS";
}

std::string default_page_script() {
  return R"JS((() => {
  if (window.__BRELVIK_INTERNALS__) return;
  const KEY = '__BRELVIK_INVOKE_KEY__';
  const pending = new Map();
  let next = 1;
  document.addEventListener('__brelvik:reply', (ev) => {
    if (typeof ev.detail !== 'string') return;
    let m;
    try { m = JSON.parse(ev.detail); } catch (e) { return; }
    const p = m && pending.get(m.id);
    if (!p || !m.r || typeof m.r !== 'object') return;
    pending.delete(m.id);
    if ('ok' in m.r) p.resolve(m.r.ok); else p.reject(m.r.err);
  }, true);
  function invoke(cmd, args = {}) {
    return new Promise((resolve, reject) => {
      const id = next++;
      pending.set(id, { resolve, reject });
      const msg = { id, key: KEY, cmd };
      if (args instanceof ArrayBuffer) msg.bytes = Array.from(new Uint8Array(args));
      else if (ArrayBuffer.isView(args)) msg.bytes = Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
      else msg.args = args;
      document.dispatchEvent(new CustomEvent('__brelvik:call', { detail: JSON.stringify(msg) }));
    });
  }
  const callbacks = new Map();
  let nextCallback = 1;
  function transformCallback(fn, once = false) {
    const id = nextCallback++;
    callbacks.set(id, { fn, once });
    return id;
  }
  function runCallback(id, data) {
    const c = callbacks.get(id);
    if (!c) return;
    if (c.once) callbacks.delete(id);
    c.fn(data);
  }
  function unregisterCallback(id) { callbacks.delete(id); }
  const internals = { invoke, transformCallback, runCallback, unregisterCallback };
  Object.defineProperty(window, '__BRELVIK_INTERNALS__', { value: internals, configurable: false, writable: false });
  if (!window.__BRELVIK__) window.__BRELVIK__ = { core: { invoke } };
})();
)JS";
}

std::string with_invoke_key(std::string_view script, std::string_view key) {
  static constexpr std::string_view kPlaceholder = "__BRELVIK_INVOKE_KEY__";
  std::string out(script);
  for (auto pos = out.find(kPlaceholder); pos != std::string::npos;
       pos = out.find(kPlaceholder, pos + key.size()))
    out.replace(pos, kPlaceholder.size(), key);
  return out;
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
  auto* p = new PendingReply{webkit_script_message_reply_ref(reply),
                             JSC_CONTEXT(g_object_ref(context))};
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
    auto* d = new Delivery{pending, (ok ? "{\"ok\":" : "{\"err\":") + json + "}"};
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
    if (o.scheme == "http") o.port = 80;
    else if (o.scheme == "https") o.port = 443;
  }
  g_uri_unref(u);
  return o;
}

// Used when the application brings no admission of its own: only the local pages may call.
Admission default_admission(std::string_view call_key, std::string_view app_key,
                            std::string_view cmd, const CallerInfo& caller) {
  if (call_key != app_key) return {AdmitOutcome::drop, {}};
  bool module = cmd.starts_with("plugin:");
  if (caller.local) return {module ? AdmitOutcome::module : AdmitOutcome::native, {}};
  return {AdmitOutcome::reject, "Command " + std::string(cmd) + " not allowed by ACL"};
}

}  // namespace

void GtkApp::handle_message(GtkAppWindow& window, JSCValue* value, WebKitScriptMessageReply* reply) {
  auto pending = hold_reply(reply, jsc_value_get_context(value));
  auto drop = [&] { send_envelope(*pending, nullptr); };
  if (!jsc_value_is_string(value) || !window.alive()) return drop();
  gchar* text = jsc_value_to_string(value);
  auto msg = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  if (!msg.is_object()) return drop();
  auto str = [&](const char* k) -> const std::string* {
    auto it = msg.find(k);
    return it != msg.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* key = str("key");
  const std::string* cmd = str("cmd");
  const std::string* href = str("href");
  if (!key || !cmd || !href) return drop();

  // The relay stamps the top document's address; a document that is no longer (or not) the one
  // the web view shows cannot speak for it.
  const char* view_uri = webkit_web_view_get_uri(window.webview());
  auto page = origin_of(href->c_str());
  auto shown = origin_of(view_uri);
  if (!page || !shown || !(*page == *shown)) return drop();

  CallerInfo caller;
  caller.local = shown->scheme == kLocalScheme && shown->host == kLocalHost;
  caller.url = *href;
  caller.window_label = std::string(window.label());
  caller.webview_label = std::string(window.label());

  InvokeArgs args;
  if (auto it = msg.find("bytes"); it != msg.end() && it->is_array()) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(it->size());
    for (const auto& b : *it) {
      if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) return drop();
      bytes.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    }
    args = std::move(bytes);
  } else if (auto a = msg.find("args"); a != msg.end()) {
    args = std::move(*a);
  } else {
    args = nlohmann::json::object();
  }

  ReplyChannel channel = make_channel(pending);
  Admission admission = spec_.admit ? spec_.admit(*key, invoke_key_, *cmd, caller)
                                    : default_admission(*key, invoke_key_, *cmd, caller);
  switch (admission.outcome) {
    case AdmitOutcome::drop:
      return drop();
    case AdmitOutcome::reject:
      channel.reject(admission.text);
      return;
    case AdmitOutcome::module: {
      if (!handle_module_command(*this, window, *cmd, args, channel))
        channel.reject("Command " + *cmd + " not found");
      return;
    }
    case AdmitOutcome::native: {
      bool handled = false;
      if (builder_.command_handler_) {
        InvokeCall call{*cmd, std::move(args), &window, this, channel};
        handled = builder_.command_handler_(std::move(call));
      }
      if (!handled) channel.reject("Command " + *cmd + " not found");
      return;
    }
  }
}

}  // namespace brelvik::desktop::gtk
