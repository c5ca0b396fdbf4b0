/*
 * Runs the application on GTK and WebKitGTK. run() registers the GApplication and enters the main
 * loop, where the first command line reaches start(), which opens the windows and then runs the
 * setup hooks. Pages load their assets through the scheme handler of one shared web context, and
 * their messages go to handle_message. Leaving goes through exit(), which defers to finish_exit()
 * on the main loop; that saves window placement, destroys the windows and gives back the hold
 * taken in start(). The exiting_ flag keeps this shutdown from running twice and stops closing
 * windows from recording their state again.
 */
#include "desktop/gtk/gtk_app.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop/event_hub.h"
#include "desktop/gtk/script_bridge.h"
#include "desktop/script_call.h"

namespace brelvik::desktop::gtk {

namespace {

// GApplication ids allow [A-Za-z0-9_-] in dot-separated elements that do not start with a digit.
std::string application_id(const std::string& identifier) {
  // Builds the id character by character: "a.9b c" becomes "a._9b_c", with an underscore before
  // the leading digit and in place of the space. An id needs at least one dot, so "notes" becomes
  // "notes.app".
  std::string id;
  bool start = true;
  for (char c : identifier) {
    if (c == '.') {
      id += '.';
      start = true;
      continue;
    }
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (start && c >= '0' && c <= '9') id += '_';
    id += ok ? c : '_';
    start = false;
  }
  if (id.find('.') == std::string::npos) id += ".app";
  return id;
}

// A render node we may open means a GPU can draw the pages; without one, WebKit's GL path runs
// on Mesa's software rasteriser at many times the memory and CPU of its plain software path.
bool usable_gpu() {
  // Linux numbers render nodes from 128 to 191, hence the bounds. One node that can be opened for
  // reading and writing is enough.
  for (int n = 128; n < 192; ++n) {
    std::string node = "/dev/dri/renderD" + std::to_string(n);
    if (access(node.c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

std::string executable_path() {
  // With the error_code overload a failed read gives an empty path instead of an exception.
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace

GtkApp::GtkApp(AppBuilder builder, LaunchSpec spec)
    : builder_(std::move(builder)),
      spec_(std::move(spec)),
      invoke_key_(new_invoke_key()),
      runtime_(make_async_runtime()),
      events_(std::make_unique<EventHub>()) {
  // Managed state is registered here, before any window exists, so later callbacks find it in
  // place.
  for (auto& reg : builder_.managed_) reg(state());
  if (builder_.single_instance_) second_instance_ = builder_.single_instance_->callback;
  if (builder_.autostart_) {
    // The entry is named after the product, or after the identifier when no product name is given.
    std::string name = spec_.product_name.empty() ? spec_.identifier : spec_.product_name;
    autostart_ = std::make_unique<XdgAutostart>(XdgAutostart::default_entry_path(name), name,
                                                executable_path(), builder_.autostart_->args);
  }
  if (builder_.window_state_) window_state_ = builder_.window_state_->config;
}

GtkApp::~GtkApp() {
  // Windows reach back into this object through app(), so they are dropped while its members still
  // exist and before the context and application are released. Both pointers are tested because
  // run() can fail before either object is made.
  tray_.reset();
  windows_.clear();
  if (web_context_) g_object_unref(web_context_);
  if (gapp_) g_object_unref(gapp_);
}

Window* GtkApp::get_window(std::string_view label) { return find_window(label); }

GtkAppWindow* GtkApp::find_window(std::string_view label) {
  // A destroyed window can still sit in windows_, so the alive test keeps it from being returned
  // and lets a live window with the same label be found.
  for (auto& w : windows_)
    if (w->alive() && w->label() == label) return w.get();
  return nullptr;
}

std::vector<GtkAppWindow*> GtkApp::windows() {
  std::vector<GtkAppWindow*> out;
  for (auto& w : windows_)
    if (w->alive()) out.push_back(w.get());
  return out;
}

void GtkApp::exit(int code) {
  struct Req {
    GtkApp* app;
    int code;
  };
  // Idle priority: the reply of the command that asked for the exit goes out first.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer d) -> gboolean {
        auto* r = static_cast<Req*>(d);
        // Several requests may be queued before the loop is idle, and the first one wins: after
        // exit(3) and exit(5) the code is 3, since the second callback finds exiting_ set.
        if (!r->app->exiting_) {
          r->app->exit_code_ = r->code;
          r->app->finish_exit();
        }
        return G_SOURCE_REMOVE;
      },
      new Req{this, code}, [](gpointer d) { delete static_cast<Req*>(d); });
}

void GtkApp::finish_exit() {
  // Set before the windows are destroyed, so window_destroyed() does not capture state from
  // windows that the save below has already covered.
  exiting_ = true;
  // Must come before destroy(), because the save reads placement from live windows only. A failed
  // save does not hold up the exit.
  if (window_state_) (void)save_window_state(window_state_->flags);
  for (auto& w : windows_) w->destroy();
  // The icon leaves the tray with the windows, not when the process is gone.
  tray_.reset();
  if (gapp_) {
    // Pairs with the hold in start().
    g_application_release(G_APPLICATION(gapp_));
    g_application_quit(G_APPLICATION(gapp_));
  }
}

Result<void> GtkApp::build_tray(TrayIconSpec spec) {
  // One tray at most. tray_ is set only after creation succeeds, so a failed attempt can be
  // repeated.
  if (tray_) return std::unexpected(std::string("la bandeja ya existe"));
  auto icon_dir = std::filesystem::path(g_get_user_runtime_dir()) / spec_.identifier;
  auto tray = GtkTray::create(*this, std::move(spec), spec_.identifier, icon_dir);
  if (!tray) return std::unexpected(tray.error());
  tray_ = std::move(*tray);
  return {};
}

void GtkApp::dispatch_window_event(GtkAppWindow& window, WindowEvent& event) {
  // Handlers run in stored order on the same event object, and nothing they return stops the later
  // ones.
  for (auto& h : builder_.window_event_handlers_) h(*this, window, event);
}

void GtkApp::window_destroyed(GtkAppWindow& window) {
  // Remembers the placement of a window closed during the run, since save_window_state() can only
  // ask live windows for theirs.
  if (window_state_ && !exiting_)
    closed_states_[std::string(window.label())] = window.capture_state();
  // The hub keeps raw window pointers, so the listeners have to go with the window.
  events_->forget_window(window);
}

std::string GtkApp::window_state_path() const {
  std::string name = window_state_ ? window_state_->filename : std::string(".window-state.json");
  return (std::filesystem::path(g_get_user_config_dir()) / spec_.identifier / name).string();
}

Result<void> GtkApp::save_window_state(std::uint32_t flags) {
  if (!window_state_)
    return std::unexpected(std::string("el estado de las ventanas no está activo"));
  auto path = std::filesystem::path(window_state_path());
  WindowStateMap states;
  {
    // The file's present content is the base, so records of windows not opened in this run survive
    // the save. A file that cannot be opened means starting from an empty map.
    std::ifstream in(path);
    if (in) {
      std::stringstream s;
      s << in.rdbuf();
      states = parse_window_state(s.str());
    }
  }
  // Closed windows go in first, so a live window that reuses a label is merged over the older
  // record.
  for (auto& [label, r] : closed_states_) states[label] = r;
  const auto& deny = window_state_->denylist;
  for (auto* w : windows()) {
    std::string label(w->label());
    if (std::find(deny.begin(), deny.end(), label) != deny.end()) continue;
    // Only the parts asked for change; the rest keeps what the file had.
    merge_window_state(states[label], w->capture_state(), flags);
  }
  std::error_code ec;
  // The error is not tested here: if the directory is missing, opening the temporary file fails
  // and is reported below.
  std::filesystem::create_directories(path.parent_path(), ec);
  // The new text goes to a neighbouring file that is then renamed over the old one, so a reader
  // sees either the old content or the new, never half of it. Staying in the same directory keeps
  // the rename within one file system.
  auto tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << serialize_window_state(states);
    // Flushing brings out write errors that would otherwise surface only at close, after the
    // check.
    out.flush();
    if (!out) return std::unexpected("no se pudo escribir " + tmp.string());
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) return std::unexpected("no se pudo escribir " + path.string() + ": " + ec.message());
  return {};
}

Result<void> GtkApp::restore_window_state(GtkAppWindow& window, std::uint32_t flags) {
  std::ifstream in(window_state_path());
  // No file, or no record for this label, counts as success and leaves the window as it is.
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  auto states = parse_window_state(s.str());
  auto it = states.find(window.label());
  if (it != states.end()) window.apply_state(it->second, flags);
  return {};
}

WebKitWebContext* GtkApp::web_context() {
  // Created on first use and then shared by the windows, so the scheme is registered once and they
  // use the same storage.
  if (web_context_) return web_context_;
  auto data = std::filesystem::path(g_get_user_data_dir()) / spec_.identifier;
  auto cache = std::filesystem::path(g_get_user_cache_dir()) / spec_.identifier;
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager.
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(web_context_, std::string(kLocalScheme).c_str(),
                                         &GtkApp::on_scheme_request, this, nullptr);
  auto* security = webkit_web_context_get_security_manager(web_context_);
  // Marked secure so that its pages are not treated as insecure content, and CORS-enabled so that
  // cross-origin requests to it are allowed.
  webkit_security_manager_register_uri_scheme_as_secure(security,
                                                        std::string(kLocalScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              std::string(kLocalScheme).c_str());
  return web_context_;
}

void GtkApp::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The path stays percent-encoded, so "/a%20b.js" is looked up under exactly that key. A URI that
  // does not parse gives null and ends as a 404.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_PATH, nullptr);
  std::optional<std::vector<std::uint8_t>> body;
  std::string path;
  if (parsed) {
    const char* host = g_uri_get_host(parsed);
    path = g_uri_get_path(parsed);
    // Only the exact local host reaches the assets; another host under the same scheme gets the
    // 404.
    if (host && std::string_view(host) == kLocalHost && app->spec_.assets)
      body = app->spec_.assets->get(path);
    g_uri_unref(parsed);
  }
  int status = body ? 200 : 404;
  std::string mime = "text/plain; charset=utf-8";
  if (!body) {
    static const std::string kNotFound = "Not Found";
    body.emplace(kNotFound.begin(), kNotFound.end());
  } else {
    mime = std::string(asset_content_type(path));
  }
  // The bytes are handed over without copying: the vector moves to the heap and is deleted when
  // the last reference to the GBytes goes, which may be long after this function returns.
  auto* data = new std::vector<std::uint8_t>(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(
      data->data(), data->size(),
      [](gpointer d) { delete static_cast<std::vector<std::uint8_t>*>(d); }, data);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // These drop only our own references; the request, response and stream keep what they still
  // need.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void GtkApp::create_window(const WindowSpec& ws) {
  // The bridge handler, scripts and signal handlers are all attached before navigate() at the end,
  // so the first page finds them ready and none of its messages is missed.
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kBridgeHandler,
                                                                         kBridgeWorld);
  // The relay lives in its own world in the top frame only: no page script and no frame can
  // reach the message handler or forge the address it stamps.
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      relay_script(invoke_key_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, relay);
  webkit_user_script_unref(relay);
  // Unlike the relay, these run in the page's own script world, in list order and before the
  // document's own scripts.
  for (const auto& text : spec_.page_scripts) {
    WebKitUserScript* s =
        webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, s);
    webkit_user_script_unref(s);
  }
  WebKitSettings* settings = webkit_settings_new();
  if (software_rendering_)
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, !ws.javascript_disabled);
  if (ws.user_agent) webkit_settings_set_user_agent(settings, ws.user_agent->c_str());
  // The context and content manager can only be given at construction, hence g_object_new with
  // properties. The first window also creates the shared context here.
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(),
                                   "user-content-manager", ucm, "settings", settings, nullptr));
  g_object_unref(settings);
  windows_.push_back(std::make_unique<GtkAppWindow>(*this, ws, view));
  // The window is owned through a unique_ptr, so this pointer, which the signal handlers keep,
  // stays valid when windows_ grows.
  GtkAppWindow* win = windows_.back().get();
  gtk_application_add_window(gapp_, win->gtk_window());
  // The part after "::" must equal the name registered from kBridgeHandler, or the messages never
  // arrive.
  g_signal_connect(ucm, "script-message-with-reply-received::brelvik",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer w) -> gboolean {
                     auto* window = static_cast<GtkAppWindow*>(w);
                     window->app().handle_message(*window, value, reply);
                     return TRUE;
                   }),
                   win);
  g_object_unref(ucm);
  // A new document starts with no listeners.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer w) {
                     auto* window = static_cast<GtkAppWindow*>(w);
                     // Waiting for the commit keeps the current page's listeners working while the
                     // next one is still loading.
                     if (e == WEBKIT_LOAD_COMMITTED) window->app().events().forget_window(*window);
                   }),
                   win);

  // Saved placement first; the window is shown when the saved state says visible or when
  // nothing is saved yet (or when its configuration says so).
  bool show = ws.visible;
  // What follows can only turn show on. A window configured hidden stays hidden if its record says
  // hidden, but appears if it has no record; one configured visible appears even if it was saved
  // hidden.
  if (window_state_) {
    const auto& skip = window_state_->skip_initial_state;
    if (std::find(skip.begin(), skip.end(), ws.label) == skip.end()) {
      std::ifstream in(window_state_path());
      std::optional<WindowStateRecord> saved;
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        auto states = parse_window_state(text.str());
        if (auto it = states.find(ws.label); it != states.end()) saved = it->second;
      }
      if (saved) {
        // The visible bit is held back so that restoring the placement does not show the window
        // before its page has been asked for.
        win->apply_state(*saved, window_state_->flags & ~bits(StateFlags::visible));
        if (has(window_state_->flags, StateFlags::visible) && saved->visible) show = true;
      } else {
        show = true;
      }
    }
  }
  (void)win->navigate(ws.url);
  if (show) {
    (void)win->show();
    if (ws.focus) (void)win->set_focus();
  }
}

int GtkApp::on_command_line(GApplication*, GApplicationCommandLine* cmdline, gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  if (!g_application_command_line_get_is_remote(cmdline)) {
    // The first process receives its own command line here too, and that is what starts the
    // application; the flag makes sure it happens once.
    if (!app->started_) {
      app->started_ = true;
      app->start();
    }
    return 0;
  }
  // A second start: its arguments and working directory come over the bus.
  gint argc = 0;
  // The array is ours to free, so the arguments are copied into strings first. The working
  // directory belongs to cmdline and may be null.
  gchar** argv = g_application_command_line_get_arguments(cmdline, &argc);
  std::vector<std::string> args;
  for (gint i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  g_strfreev(argv);
  const gchar* cwd = g_application_command_line_get_cwd(cmdline);
  // The callback gets the application only between start and exit, when there are windows to act
  // on.
  if (app->second_instance_ && app->started_ && !app->exiting_)
    app->second_instance_(*app, std::move(args), cwd ? cwd : "");
  return 0;
}

void GtkApp::start() {
  // A tray application lives on without a visible window.
  g_application_hold(G_APPLICATION(gapp_));
  // Windows come before both setup steps, so setup code can already find them by label.
  for (const auto& w : spec_.windows) create_window(w);
  if (spec_.assets) spec_.assets->setup(*this);
  if (builder_.setup_) {
    if (auto r = builder_.setup_(*this); !r) {
      run_error_ = RunError{RunError::Stage::setup, r.error()};
      // Set first, so closing windows record no state and an exit() still queued does nothing.
      // Placement is not saved on this path, and run() reports run_error_ instead of an exit code.
      exiting_ = true;
      for (auto& w : windows_) w->destroy();
      g_application_release(G_APPLICATION(gapp_));
      g_application_quit(G_APPLICATION(gapp_));
    }
  }
}

std::expected<int, RunError> GtkApp::run(int argc, char** argv) {
  // Without a usable GPU the software path is chosen before WebKit starts; a setting made by
  // the user in the environment wins.
  bool gpu = usable_gpu();
  // The last argument, 0, leaves a value that is already set untouched. It has to happen before
  // the first web view is made.
  if (!gpu) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  software_rendering_ = !gpu;
  if (!gtk_init_check(&argc, &argv))
    return std::unexpected(RunError{RunError::Stage::build, "no se pudo abrir la pantalla"});
  GApplicationFlags flags = G_APPLICATION_HANDLES_COMMAND_LINE;
  // Without a second-instance callback each start is independent and none is handed to a running
  // process.
  if (!second_instance_) flags = GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE);
  gapp_ = gtk_application_new(application_id(spec_.identifier).c_str(), flags);
  g_signal_connect(gapp_, "command-line", G_CALLBACK(on_command_line), this);
  GError* error = nullptr;
  // Registering explicitly, before the run, reports a failure as a build error and settles whether
  // this process is the first, which the remote test below relies on.
  if (!g_application_register(G_APPLICATION(gapp_), nullptr, &error)) {
    std::string text = error ? error->message : "g_application_register";
    g_clear_error(&error);
    return std::unexpected(RunError{RunError::Stage::build, text});
  }
  // A second start hands its command line to the first and ends with the first's answer (0),
  // before it ever made a window.
  bool remote = g_application_get_is_remote(G_APPLICATION(gapp_));
  int status = g_application_run(G_APPLICATION(gapp_), argc, argv);
  // A setup failure ends the loop normally, so it has to be looked for here, ahead of the exit
  // code.
  if (run_error_) return std::unexpected(*run_error_);
  // In the first process the status is just the 0 from on_command_line, so the code given to
  // exit() is returned instead.
  return remote ? status : exit_code_;
}

}  // namespace brelvik::desktop::gtk
