// The agent as the end-to-end tests drive it: the same start-up routine, plus a line protocol on
// standard input that navigates the window and runs page functions, answering on standard output.
//   navigate URL           -> "ok"
//   call WORLD JS          -> "result JSON" or "error TEXT" (WORLD: page or bridge; JS is the body
//                             of an async function, its value written as JSON)
//   close                  -> "ok"  (a close request, as the window manager's close button sends)
//   state                  -> "state {json}"
//   key                    -> "key KEY" (the invoke key the relay adds)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "desktop/gtk/gtk_app.h"
#include "desktop/gtk/script_bridge.h"
#include "lib/run.h"
#include "platform/net.h"
#include "services/server_probe.h"

namespace {

using brelvik::desktop::gtk::GtkAppWindow;

// The launcher probes its default server at every start. Tests resolve no name outside
// /etc/hosts, so this agent's probe knows "localhost" and nothing else.
class LocalOnlyResolver final : public brelvik::platform::Resolver {
 public:
  std::expected<std::vector<brelvik::platform::SocketAddress>, brelvik::platform::PlatformError>
  lookup(const std::string& host, std::uint16_t port) override {
    using brelvik::platform::SocketAddress;
    if (host != "localhost")
      return std::unexpected(brelvik::platform::PlatformError{0, "Name or service not known"});
    std::array<std::uint8_t, 16> loopback6{};
    loopback6[15] = 1;
    return std::vector<SocketAddress>{SocketAddress::v4({127, 0, 0, 1}, port),
                                      SocketAddress::v6(loopback6, port, 0)};
  }
};

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

GtkAppWindow* main_window(brelvik::desktop::App& app) {
  return dynamic_cast<GtkAppWindow*>(app.get_window("main"));
}

void handle(brelvik::desktop::App& app, const std::string& line) {
  auto sp = line.find(' ');
  std::string cmd = line.substr(0, sp);
  std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
  GtkAppWindow* w = main_window(app);
  if (!w) return say("error no window");
  if (cmd == "navigate") {
    (void)w->navigate(rest);
    return say("ok");
  }
  if (cmd == "key") {
    auto* gtk_app = dynamic_cast<brelvik::desktop::gtk::GtkApp*>(&app);
    return say("key " + (gtk_app ? gtk_app->invoke_key() : std::string()));
  }
  if (cmd == "close") {
    gtk_window_close(w->gtk_window());
    return say("ok");
  }
  if (cmd == "state") {
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(w->gtk_window(), &x, &y);
    gtk_window_get_size(w->gtk_window(), &width, &height);
    nlohmann::json s = {
        {"visible", w->is_visible().value_or(false)},
        {"fullscreen", w->is_fullscreen().value_or(false)},
        {"maximized", w->is_maximized()},
        {"minimized", w->is_minimized()},
        {"x", x},
        {"y", y},
        {"width", width},
        {"height", height},
        {"uri",
         webkit_web_view_get_uri(w->webview()) ? webkit_web_view_get_uri(w->webview()) : ""}};
    return say("state " + s.dump());
  }
  if (cmd == "call") {
    auto sp2 = rest.find(' ');
    std::string world = rest.substr(0, sp2);
    std::string body = sp2 == std::string::npos ? "" : rest.substr(sp2 + 1);
    const char* world_name = world == "bridge" ? brelvik::desktop::gtk::kBridgeWorld : nullptr;
    std::string fn = "return JSON.stringify(await (async () => {" + body + "})());";
    webkit_web_view_call_async_javascript_function(
        w->webview(), fn.c_str(), -1, nullptr, world_name, nullptr, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer) {
          GError* err = nullptr;
          JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src),
                                                                              res, &err);
          if (!v) {
            say(std::string("error ") + (err ? err->message : "?"));
            g_clear_error(&err);
            return;
          }
          gchar* text = jsc_value_is_string(v) ? jsc_value_to_string(v) : g_strdup("null");
          say(std::string("result ") + text);
          g_free(text);
          g_object_unref(v);
        },
        nullptr);
    return;
  }
  say("error unknown command");
}

}  // namespace

int main(int argc, char** argv) {
  brelvik::RunHooks hooks;
  hooks.adjust_commands = [](brelvik::bridge::CommandBodies& bodies) {
    bodies.check_server_health =
        [](std::string url, brelvik::desktop::AsyncRuntime& runtime,
           std::function<void(brelvik::services::ServerCheckResult)> done) {
          static LocalOnlyResolver resolver;
          static brelvik::services::ProbeSystem probe(resolver);
          brelvik::services::check_server_health(url, runtime, std::move(done), probe);
        };
  };
  hooks.after_setup = [](brelvik::desktop::App& app) {
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(
        in, GIOCondition(G_IO_IN | G_IO_HUP),
        [](GIOChannel* ch, GIOCondition cond, gpointer data) -> gboolean {
          auto& app = *static_cast<brelvik::desktop::App*>(data);
          gchar* line = nullptr;
          gsize len = 0;
          GIOStatus st = g_io_channel_read_line(ch, &line, &len, nullptr, nullptr);
          if (st == G_IO_STATUS_NORMAL && line) {
            std::string l(line, len);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            g_free(line);
            handle(app, l);
            return TRUE;
          }
          g_free(line);
          // The test went away: leave as the agent's own exit does.
          if (st == G_IO_STATUS_EOF || (cond & G_IO_HUP)) {
            app.exit(0);
            return FALSE;
          }
          return TRUE;
        },
        &app);
    // For the start-up benchmark: when the first page has loaded (CLOCK_MONOTONIC).
    if (auto* w = main_window(app))
      g_signal_connect(
          w->webview(), "load-changed",
          G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer) {
            if (e != WEBKIT_LOAD_FINISHED) return;
            timespec ts;
            clock_gettime(CLOCK_MONOTONIC, &ts);
            say("loaded " +
                std::to_string(static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec));
          }),
          nullptr);
    say("ready");
  };
  return brelvik::run(argc, argv, std::move(hooks));
}
