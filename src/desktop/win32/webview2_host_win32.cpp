#include "desktop/win32/webview2_host.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <utility>

#include "desktop/launch_plan.h"
#include "desktop/script_call.h"
#include "json/json_text.h"
#include "platform/platform_error.h"
#include "platform/wide_text.h"
#include "url/url.h"

namespace brelvik::embedded {
extern const unsigned char webview2_relay_js[];
extern const std::size_t webview2_relay_js_size;
}  // namespace brelvik::embedded

namespace brelvik::desktop::win32 {
namespace {

using namespace wv2;
using platform::from_wide;
using platform::to_wide;

// How long the runtime may take to make an environment or a controller. A cold first start on a
// slow counter takes seconds; a loader that never answers must not hang the start for ever.
constexpr DWORD kCreateTimeoutMs = 60'000;

// A completion or event handler whose Invoke forwards to a function.
template <class I, class... Args>
class Handler final : public I {
 public:
  explicit Handler(std::function<HRESULT(Args...)> fn) : fn_(std::move(fn)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, I::iid)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // Nothing may unwind into the runtime.
    try {
      return fn_ ? fn_(args...) : S_OK;
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  std::atomic<ULONG> refs_{1};
  std::function<HRESULT(Args...)> fn_;
};

template <class I, class... Args>
ComPtr<I> make_handler(std::type_identity_t<std::function<HRESULT(Args...)>> fn) {
  return ComPtr<I>::adopt(new Handler<I, Args...>(std::move(fn)));
}

// A string the runtime handed out, freed with CoTaskMemFree.
struct CoString {
  LPWSTR p = nullptr;
  ~CoString() { CoTaskMemFree(p); }
  LPWSTR* put() { return &p; }
  std::string utf8() const { return p ? from_wide(p) : std::string(); }
};

// One asynchronous creation's answer.
template <class T>
struct Completion {
  bool done = false;
  HRESULT hr = E_PENDING;
  ComPtr<T> object;
  void finish(HRESULT result, T* made) {
    hr = result;
    if (SUCCEEDED(result)) object = ComPtr<T>::retain(made);
    done = true;
  }
};

std::string hresult_text(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string("HRESULT ") + buf;
}

// Serves messages until done() holds or the time is up. A WM_QUIT seen meanwhile is put back for
// the main loop.
template <class Done>
bool pump_until(Done done, DWORD timeout_ms) {
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return done();
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
  return true;
}

std::wstring executable_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring local_app_data() {
  PWSTR folder = nullptr;
  std::wstring out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)) && folder)
    out = folder;
  CoTaskMemFree(folder);
  return out;
}

bool is_local_origin(const url::Url& u) {
  return u.scheme == kLocalScheme && u.hostname() == kLocalHost && !u.port && u.username.empty() &&
         u.password.empty();
}

std::uint64_t next_document() {
  // One count for every web view: a number never comes back, whichever window asks.
  static std::uint64_t n = 0;
  return ++n;
}

}  // namespace

// ---- Loader and environment ----

Result<std::unique_ptr<WebView2Runtime>> WebView2Runtime::load(const std::string& identifier) {
  std::unique_ptr<WebView2Runtime> self(new WebView2Runtime());
  // Only the copy beside the program: no search path can put another one in its place.
  const std::wstring dll = executable_folder() + L"\\WebView2Loader.dll";
  self->loader_ = LoadLibraryW(dll.c_str());
  if (self->loader_ == nullptr)
    return std::unexpected("no se pudo cargar WebView2Loader.dll: " +
                           platform::describe_os_error(static_cast<int>(GetLastError())));
  auto create = reinterpret_cast<CreateCoreWebView2EnvironmentWithOptionsFn>(
      reinterpret_cast<void*>(GetProcAddress(self->loader_, kCreateEnvironmentExport)));
  if (create == nullptr)
    return std::unexpected(std::string("WebView2Loader.dll no tiene ") + kCreateEnvironmentExport +
                           ": " + platform::describe_os_error(static_cast<int>(GetLastError())));

  std::wstring user_data = local_app_data();
  if (!user_data.empty()) {
    user_data += L"\\" + to_wide(identifier);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(user_data), ec);
  }

  // Shared with the handler: a late answer after a time-out finds it still alive.
  auto state = std::make_shared<Completion<ICoreWebView2Environment>>();
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                              ICoreWebView2Environment*>(
      [state](HRESULT hr, ICoreWebView2Environment* env) -> HRESULT {
        state->finish(hr, env);
        return S_OK;
      });
  HRESULT hr =
      create(nullptr, user_data.empty() ? nullptr : user_data.c_str(), nullptr, handler.get());
  auto failed = [](HRESULT code) -> std::string {
    if (code == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
      return "no está instalado el runtime de WebView2 (" + hresult_text(code) + ")";
    return "no se pudo crear el entorno de WebView2 (" + hresult_text(code) + ")";
  };
  if (FAILED(hr)) return std::unexpected(failed(hr));
  if (!pump_until([&] { return state->done; }, kCreateTimeoutMs))
    return std::unexpected(std::string("el entorno de WebView2 no respondió"));
  if (FAILED(state->hr)) return std::unexpected(failed(state->hr));
  self->environment_ = state->object;
  if (!self->environment_) return std::unexpected(std::string("el entorno de WebView2 no llegó"));
  return self;
}

WebView2Runtime::~WebView2Runtime() {
  environment_.reset();
  // The loader stays mapped: the runtime's threads may still run code the process got from it.
}

// ---- One window's web view ----

Result<std::unique_ptr<WebView2Host>> WebView2Host::create(WebView2Runtime& runtime, HWND parent,
                                                           std::string_view label,
                                                           WebViewSetup setup) {
  std::unique_ptr<WebView2Host> self(new WebView2Host());
  self->environment_ = ComPtr<ICoreWebView2Environment>::retain(runtime.environment());
  self->assets_ = std::move(setup.assets);
  self->on_message_ = std::move(setup.on_message);
  self->on_document_ = std::move(setup.on_document);
  const std::string where = "la vista web de la ventana " + std::string(label);

  auto state = std::make_shared<Completion<ICoreWebView2Controller>>();
  auto created = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                              ICoreWebView2Controller*>(
      [state](HRESULT hr, ICoreWebView2Controller* controller) -> HRESULT {
        state->finish(hr, controller);
        return S_OK;
      });
  HRESULT hr = self->environment_->CreateCoreWebView2Controller(parent, created.get());
  if (SUCCEEDED(hr) && !pump_until([&] { return state->done; }, kCreateTimeoutMs))
    return std::unexpected("no se pudo crear " + where + ": el runtime no respondió");
  if (SUCCEEDED(hr)) hr = state->hr;
  if (SUCCEEDED(hr) && !state->object) hr = E_POINTER;
  if (FAILED(hr))
    return std::unexpected("no se pudo crear " + where + " (" + hresult_text(hr) + ")");
  self->controller_ = state->object;
  hr = self->controller_->get_CoreWebView2(self->view_.put());
  if (SUCCEEDED(hr) && !self->view_) hr = E_POINTER;
  if (FAILED(hr))
    return std::unexpected("no se pudo crear " + where + " (" + hresult_text(hr) + ")");

  // The Linux web view's settings: no developer tools, scripts as configured, defaults otherwise.
  ComPtr<ICoreWebView2Settings> settings;
  hr = self->view_->get_Settings(settings.put());
  if (FAILED(hr) || !settings)
    return std::unexpected("no se pudo configurar " + where + " (" + hresult_text(hr) + ")");
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_IsScriptEnabled(setup.javascript ? TRUE : FALSE);
  settings->put_IsWebMessageEnabled(TRUE);

  WebView2Host* host = self.get();
  auto on_message = make_handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                 ICoreWebView2WebMessageReceivedEventArgs*>(
      [host](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        if (!args || !host->on_message_) return S_OK;
        CoString text, source, shown;
        // A message that is not a string is not the relay's: dropped.
        if (FAILED(args->TryGetWebMessageAsString(text.put())) || !text.p) return S_OK;
        if (FAILED(args->get_Source(source.put())) || !source.p) return S_OK;
        if (FAILED(host->view_->get_Source(shown.put())) || !shown.p) return S_OK;
        host->on_message_({text.utf8(), source.utf8(), shown.utf8(), host->document_});
        return S_OK;
      });
  auto on_resource = make_handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                  ICoreWebView2WebResourceRequestedEventArgs*>(
      [host](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        if (args) host->serve(args);
        return S_OK;
      });
  auto on_new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                    ICoreWebView2NewWindowRequestedEventArgs*>(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
        // Handled with no new web view given: no window opens.
        if (args) args->put_Handled(TRUE);
        return S_OK;
      });
  auto on_loading = make_handler<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                                 ICoreWebView2ContentLoadingEventArgs*>(
      [host](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) -> HRESULT {
        // A new document: answers owed to the one before go nowhere.
        host->document_ = next_document();
        if (host->on_document_) host->on_document_();
        return S_OK;
      });
  self->document_ = next_document();

  const std::wstring filter = to_wide(std::string(kLocalOrigin) + "/*");
  struct Step {
    const char* what;
    HRESULT hr;
  };
  const Step steps[] = {
      {"add_WebMessageReceived",
       self->view_->add_WebMessageReceived(on_message.get(), &self->message_token_)},
      {"add_WebResourceRequested",
       self->view_->add_WebResourceRequested(on_resource.get(), &self->resource_token_)},
      {"AddWebResourceRequestedFilter", self->view_->AddWebResourceRequestedFilter(
                                            filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL)},
      {"add_NewWindowRequested",
       self->view_->add_NewWindowRequested(on_new_window.get(), &self->window_token_)},
      {"add_ContentLoading",
       self->view_->add_ContentLoading(on_loading.get(), &self->loading_token_)},
  };
  for (const auto& s : steps)
    if (FAILED(s.hr))
      return std::unexpected("no se pudo preparar " + where + ": " + s.what + " (" +
                             hresult_text(s.hr) + ")");

  // Every script is in place before the first navigation, so it runs before any page script.
  struct Scripts {
    std::size_t pending = 0;
    HRESULT hr = S_OK;
  };
  auto scripts = std::make_shared<Scripts>();
  scripts->pending = setup.scripts.size();
  auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                            HRESULT, LPCWSTR>([scripts](HRESULT r, LPCWSTR) -> HRESULT {
    if (FAILED(r) && SUCCEEDED(scripts->hr)) scripts->hr = r;
    if (scripts->pending > 0) --scripts->pending;
    return S_OK;
  });
  for (const auto& script : setup.scripts) {
    hr = self->view_->AddScriptToExecuteOnDocumentCreated(to_wide(script).c_str(), added.get());
    if (FAILED(hr))
      return std::unexpected("no se pudo preparar " + where +
                             ": AddScriptToExecuteOnDocumentCreated (" + hresult_text(hr) + ")");
  }
  if (!pump_until([&] { return scripts->pending == 0; }, kCreateTimeoutMs))
    return std::unexpected("no se pudo preparar " + where + ": el runtime no respondió");
  if (FAILED(scripts->hr))
    return std::unexpected("no se pudo preparar " + where +
                           ": AddScriptToExecuteOnDocumentCreated (" + hresult_text(scripts->hr) +
                           ")");

  self->fit(parent);
  self->set_visible(IsWindowVisible(parent) != FALSE && !IsIconic(parent));
  return self;
}

WebView2Host::~WebView2Host() {
  if (view_) {
    view_->remove_WebMessageReceived(message_token_);
    view_->remove_WebResourceRequested(resource_token_);
    view_->remove_NewWindowRequested(window_token_);
    view_->remove_ContentLoading(loading_token_);
  }
  view_.reset();
  if (controller_) controller_->Close();
  controller_.reset();
}

Result<void> WebView2Host::navigate(std::string_view url) {
  HRESULT hr = view_->Navigate(to_wide(url).c_str());
  if (FAILED(hr))
    return std::unexpected("no se pudo abrir " + std::string(url) + " (" + hresult_text(hr) + ")");
  return {};
}

Result<void> WebView2Host::eval(std::string_view script) {
  HRESULT hr = view_->ExecuteScript(to_wide(script).c_str(), nullptr);
  if (FAILED(hr))
    return std::unexpected("no se pudo ejecutar el script (" + hresult_text(hr) + ")");
  return {};
}

bool WebView2Host::post_to(std::uint64_t document, std::string_view text) {
  if (document != document_ || !view_) return false;
  return SUCCEEDED(view_->PostWebMessageAsString(to_wide(text).c_str()));
}

void WebView2Host::fit(HWND parent) {
  RECT r{};
  if (controller_ && GetClientRect(parent, &r)) controller_->put_Bounds(r);
}

void WebView2Host::set_visible(bool visible) {
  if (controller_) controller_->put_IsVisible(visible ? TRUE : FALSE);
}

void WebView2Host::focus() {
  if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

// The local origin, answered here and nowhere else: the asset's bytes with their type, or 404.
void WebView2Host::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request) return;
  CoString uri;
  if (FAILED(request->get_Uri(uri.put())) || !uri.p) return;
  auto parsed = url::parse_url(uri.utf8());
  // The filter's pattern is wider than the origin (user info); such requests are not ours.
  if (!parsed || !is_local_origin(*parsed)) return;
  const std::string path = parsed->pathname();
  std::optional<std::vector<std::uint8_t>> body;
  if (assets_) body = assets_->get(path);
  const int status = body ? 200 : 404;
  const std::string type =
      body ? std::string(asset_content_type(path)) : "text/plain; charset=utf-8";
  if (!body) {
    static constexpr std::string_view kNotFound = "Not Found";
    body.emplace(kNotFound.begin(), kNotFound.end());
  }
  ComPtr<IStream> stream =
      ComPtr<IStream>::adopt(SHCreateMemStream(body->data(), static_cast<UINT>(body->size())));
  if (!stream) return;
  const std::wstring headers = to_wide("Content-Type: " + type);
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (FAILED(environment_->CreateWebResourceResponse(stream.get(), status,
                                                     status == 200 ? L"OK" : L"Not Found",
                                                     headers.c_str(), response.put())) ||
      !response)
    return;
  args->put_Response(response.get());
}

// ---- Scripts ----

std::string webview2_relay_script(std::string_view invoke_key) {
  static constexpr std::string_view kSlot = "\"__BRELVIK_INVOKE_KEY__\"";
  std::string text(reinterpret_cast<const char*>(embedded::webview2_relay_js),
                   embedded::webview2_relay_js_size);
  if (auto at = text.find(kSlot); at != std::string::npos)
    text.replace(at, kSlot.size(), ::brelvik::json::json_string(invoke_key));
  return text;
}

std::string top_frame_only(std::string_view script) {
  return "if (window === window.top) {\n" + std::string(script) + "\n}\n";
}

}  // namespace brelvik::desktop::win32
