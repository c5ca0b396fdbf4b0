// A stand-in for the WebView2 runtime and its loader, for tests under Wine where no runtime
// exists. It implements the interfaces the host declares (desktop/win32/webview2_api.h) the way
// the runtime behaves towards its host: every method is for the UI thread, completion handlers
// and events come later from that thread's message loop and never from inside the call that
// caused them, strings go out in CoTaskMemAlloc memory. It keeps a record of what the host did
// and lets the test act as the page through the control link (protocol.h, link.h).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "com_object.h"
#include "desktop/win32/webview2_api.h"
#include "fixtures/base64_encoder.h"
#include "link.h"
#include "protocol.h"
#include "ui_thread.h"

namespace brelvik::fake_webview2 {
namespace {

using namespace brelvik::desktop::win32::wv2;
using nlohmann::json;

// ---- Values at the COM boundary ----

// An out parameter filled as the runtime fills it: E_POINTER when the caller gave none.
template <class T>
HRESULT give(T* out, std::type_identity_t<T> value) {
  // The value's type is kept out of template deduction, so T comes from the out pointer alone.
  // Without that, give(out, nullptr) on an IStream** would deduce two different types and not
  // compile.
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

// An interface out parameter: the caller gets a reference of its own (none for null).
template <class I>
HRESULT give_ref(I** out, std::type_identity_t<I*> object) {
  // As in give, the interface type comes from the out pointer alone, so a Response* can be handed
  // out through a pointer to its interface.
  if (out == nullptr) return E_POINTER;
  *out = object;
  // The caller must release this reference. The object's owner keeps its own, so the two lifetimes
  // are independent.
  if (object != nullptr) object->AddRef();
  return S_OK;
}

// The first conversion call only measures and the second fills. The length is passed explicitly,
// so no terminator is counted. Empty text returns early because the Windows call treats a length
// of 0 as an error, not as an empty result.
std::wstring wide(std::string_view s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// A null pointer and an empty string both give "", so callers can pass optional arguments straight
// through. With length -1 the count includes the terminator: "ab" measures 3 and the string is
// made 2 long. The second call's final zero lands on the string's own terminator.
std::string narrow(const wchar_t* s) {
  if (s == nullptr || *s == L'\0') return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// Whoever receives the string owns it and frees it with CoTaskMemFree. The size allows for the
// terminator: "null" needs (4 + 1) * 2 = 10 bytes with the 2-byte wchar_t of Windows.
HRESULT co_string(std::string_view utf8, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  const std::wstring w = wide(utf8);
  auto* p = static_cast<wchar_t*>(CoTaskMemAlloc((w.size() + 1) * sizeof(wchar_t)));
  if (p == nullptr) return E_OUTOFMEMORY;
  std::copy(w.begin(), w.end(), p);
  // CoTaskMemAlloc does not clear the memory, so the terminator has to be written.
  p[w.size()] = L'\0';
  *out = p;
  return S_OK;
}

// The runtime's wildcard filter: '*' any run of characters, '?' one character.
bool wildcard_match(std::string_view pattern, std::string_view text) {
  // The scan is greedy and goes back only to the latest '*': star is its place in the pattern,
  // mark the place in the text up to which it has swallowed characters. With "a*c" against
  // "abcbc", the first 'c' uses up the pattern too early, so the star takes in more text until the
  // last 'c' ends both together.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // The star takes one more character, and the rest of the pattern is tried again from there.
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// What Navigate accepts: an absolute URI.
bool absolute_uri(std::string_view uri) {
  // The comparison is an exact prefix test in lower case. A text shorter than the scheme gives a
  // shorter piece and compares unequal, so "" and "example.com" are both refused.
  for (std::string_view scheme : {"http://", "https://", "file://", "about:", "data:"})
    if (uri.substr(0, scheme.size()) == scheme) return true;
  return false;
}

// ---- The record the test reads ----

struct Record {
  // Nothing here removes entries from the arrays, so an index taken earlier stays valid: the slot
  // of a navigation, the index of a controller, and the position from which a test asks for posted
  // messages. Anyone who trims an array must rework all three.
  json environment = json::object();
  json controllers = json::array();
  json settings = json::object();
  json navigations = json::array();
  json scripts_added = json::array();
  json scripts_removed = json::array();
  json scripts_executed = json::array();
  json posted = json::array();
  json filters = json::array();
  json filters_removed = json::array();
  json refused = json::array();  // calls the runtime would have refused, with why
  // This counter is raised on whatever wrong thread made the call, hence the atomic. The JSON
  // members have no such protection and must be touched on the UI thread only.
  std::atomic<long> wrong_thread{0};
};

Record& record() {
  static auto* r = new Record;  // lives to the end of the process: the link may still read it
  return *r;
}

// A method of an STA object called from another thread gets RPC_E_WRONG_THREAD and is counted.
#define UI_THREAD_ONLY()         \
  do {                           \
    if (!on_ui_thread()) {       \
      ++record().wrong_thread;   \
      return RPC_E_WRONG_THREAD; \
    }                            \
  } while (0)

// This only records the refusal; the error code that goes back to the host is the caller's choice.
void refuse(const std::string& call, const std::string& why) {
  record().refused.push_back({{"call", call}, {"why", why}});
}

// Event handlers by registration token, in registration order.
template <class Handler>
class HandlerList {
 public:
  // Tokens start at 1 because the counter is raised before use, so a zero-initialised token names
  // no handler. The list takes a reference of its own, and the host may release its handler as
  // soon as it is registered.
  HRESULT add(Handler* h, EventRegistrationToken* token) {
    if (h == nullptr || token == nullptr) return E_POINTER;
    token->value = ++next_;
    items_.emplace_back(token->value, Ref<Handler>::hold(h));
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    // A token that names nothing removes nothing and still succeeds. Erasing drops the list's
    // reference, which may destroy the handler unless a snapshot still holds it.
    std::erase_if(items_, [&](auto& e) { return e.first == token.value; });
    return S_OK;
  }
  // A copy: a handler may add or remove handlers while it runs.
  std::vector<Ref<Handler>> snapshot() const {
    // The copied references keep each handler alive for the whole round. A handler removed during
    // an event is therefore still called for that event, and one added during it waits for the
    // next.
    std::vector<Ref<Handler>> out;
    for (auto& e : items_) out.push_back(e.second);
    return out;
  }
  std::size_t size() const { return items_.size(); }
  void clear() { items_.clear(); }

 private:
  // The counter is not reset by clear, so a token from before cannot remove a handler registered
  // later.
  std::int64_t next_ = 0;
  std::vector<std::pair<std::int64_t, Ref<Handler>>> items_;
};

// ---- Event arguments, requests and responses ----

class ContentLoadingArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgs> {
 public:
  explicit ContentLoadingArgs(UINT64 id) : id_(id) {}
  // The page is never reported as an error page, even when no handler answered the request for its
  // document.
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* v) override { return give(v, FALSE); }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override { return give(v, id_); }

 private:
  UINT64 id_;
};

// The message is kept in its JSON form. A page that posts the string hi is represented by "hi"
// with its quotes, and the string getter below takes them off again.
class WebMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageArgs(std::string source, std::string json_text)
      : source_(std::move(source)), json_(std::move(json_text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    UI_THREAD_ONLY();
    return co_string(source_, out);
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
    UI_THREAD_ONLY();
    return co_string(json_, out);
  }
  // Only a message that the page posted as a string is one.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    UI_THREAD_ONLY();
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Parsing runs with exceptions off, so invalid text gives a discarded value. That is not a
    // string either, and it ends in E_INVALIDARG just as the object {"a":1} does, with the out
    // pointer already null.
    auto v = json::parse(json_, nullptr, false);
    if (!v.is_string()) return E_INVALIDARG;
    return co_string(v.get_ref<const std::string&>(), out);
  }

 private:
  std::string source_, json_;
};

// The response holds its own reference to the stream, because the host may release the stream once
// the response is made. A null stream means a response without a body.
class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::string reason, std::string headers)
      : content_(Ref<IStream>::hold(content)),
        status_(status),
        reason_(std::move(reason)),
        headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override {
    UI_THREAD_ONLY();
    return give_ref(out, content_.get());
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override {
    UI_THREAD_ONLY();
    // The new reference is taken before the old one is dropped, so putting back the same stream
    // does not bring its count to zero in between.
    content_ = Ref<IStream>::hold(content);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* out) override {
    UI_THREAD_ONLY();
    return give(out, status_);
  }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override {
    UI_THREAD_ONLY();
    status_ = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* out) override {
    UI_THREAD_ONLY();
    return co_string(reason_, out);
  }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override {
    UI_THREAD_ONLY();
    reason_ = narrow(reason);
    return S_OK;
  }

  // What the web view would take from it: status, reason, headers and the content read from
  // the stream's current position to its end.
  json read() {
    // Reading moves the stream forward and does not rewind it, so a second call would find only
    // what lies after the first. request_resource calls this once for each answered request.
    json out = {{"status", status_}, {"reason", reason_}};
    json headers = json::array();
    std::size_t at = 0;
    while (at < headers_.size()) {
      std::size_t end = headers_.find("\r\n", at);
      // A last line without CRLF runs to the end of the text. For "A: 1\r\nB:2", the first line
      // ends at 4 and the next starts at 6; that one ends at 9, which moves the position to 11 and
      // stops the loop.
      if (end == std::string::npos) end = headers_.size();
      std::string line = headers_.substr(at, end - at);
      at = end + 2;
      if (line.empty()) continue;
      const std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // Headers go out as two-element arrays in a list, not as an object, so their order survives
      // and a name that occurs twice keeps both values.
      headers.push_back({name, value});
    }
    out["headers"] = headers;
    out["headers_text"] = headers_;
    std::vector<std::uint8_t> body;
    bool stream_ok = true;
    if (content_) {
      std::uint8_t buf[16384];
      for (;;) {
        ULONG got = 0;
        const HRESULT hr = content_->Read(buf, sizeof buf, &got);
        // Bytes read before a failure stay in the result, and stream_ok tells the test that the
        // body is incomplete.
        if (FAILED(hr)) {
          stream_ok = false;
          break;
        }
        // The bytes are appended before the end is tested, because a last short read may deliver
        // data together with S_FALSE.
        body.insert(body.end(), buf, buf + got);
        if (hr == S_FALSE || got == 0) break;
      }
    }
    out["has_content"] = static_cast<bool>(content_);
    out["stream_ok"] = stream_ok;
    out["length"] = body.size();
    // A body may hold any bytes, which a JSON string cannot carry, so it travels as base64. The
    // length above is that of the raw bytes.
    out["body_base64"] = test::encode_base64(body);
    return out;
  }

 private:
  Ref<IStream> content_;
  int status_;
  std::string reason_, headers_;
};

class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  Request(std::string uri, std::string method) : uri_(std::move(uri)), method_(std::move(method)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    UI_THREAD_ONLY();
    return co_string(uri_, out);
  }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override {
    UI_THREAD_ONLY();
    // This changes only the request object. The filters were matched against the address before
    // the object was made and are not consulted again.
    uri_ = narrow(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override {
    UI_THREAD_ONLY();
    return co_string(method_, out);
  }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) override {
    UI_THREAD_ONLY();
    method_ = narrow(method);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override {
    UI_THREAD_ONLY();
    // Success with a null stream is how a request without a body looks to the host.
    return give(out, nullptr);
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }

 private:
  std::string uri_, method_;
};

// This carries one request to the handlers and brings their answer back: request_resource builds
// it, each handler may put a response, and the last one put is read when all have returned.
class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  ResourceArgs(Ref<Request> request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
      : request_(std::move(request)), context_(context) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    UI_THREAD_ONLY();
    return give_ref(out, request_.get());
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** out) override {
    UI_THREAD_ONLY();
    return give_ref(out, response_.get());
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    UI_THREAD_ONLY();
    // Only the environment's own responses are accepted, as with the runtime.
    response_ = Ref<Response>::hold(dynamic_cast<Response*>(response));
    // The cast gives null both for a null argument and for an object of another class, and this
    // test tells them apart. Null withdraws the answer and succeeds; a foreign object also leaves
    // no answer but reports the error.
    if (response != nullptr && !response_) return E_INVALIDARG;
    return S_OK;
  }
  // Without deferrals the host has to put its response before its handler returns, since
  // request_resource reads it straight afterwards.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) override {
    UI_THREAD_ONLY();
    return give(out, context_);
  }
  Response* response() const { return response_.get(); }

 private:
  Ref<Request> request_;
  Ref<Response> response_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
};

class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    UI_THREAD_ONLY();
    return co_string(uri_, out);
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* w) override {
    UI_THREAD_ONLY();
    // Only the fact that the host supplied a view is kept. No reference is taken, and
    // get_NewWindow does not give the view back.
    new_window_ = w != nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** out) override {
    UI_THREAD_ONLY();
    return give(out, nullptr);
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    UI_THREAD_ONLY();
    handled_ = handled != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override {
    UI_THREAD_ONLY();
    return give(out, handled_ ? TRUE : FALSE);
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override {
    UI_THREAD_ONLY();
    // Each window request counts as started by the user, so a host that blocks only unprompted
    // windows would let it pass.
    return give(out, TRUE);
  }
  bool handled() const { return handled_; }
  bool new_window() const { return new_window_; }

 private:
  std::string uri_;
  bool handled_ = false, new_window_ = false;
};

// ---- Settings: the runtime's defaults are all on ----

class Settings final : public ComObject<ICoreWebView2Settings> {
 public:
  // The values live in the shared record and not in this object, so the test reads them without
  // asking the view. Each new web view makes a new Settings and thereby sets all of them back to
  // true, for earlier views as well.
  Settings() {
    for (const char* name :
         {"IsScriptEnabled", "IsWebMessageEnabled", "AreDefaultScriptDialogsEnabled",
          "IsStatusBarEnabled", "AreDevToolsEnabled", "AreDefaultContextMenusEnabled",
          "AreHostObjectsAllowed", "IsZoomControlEnabled", "IsBuiltInErrorPageEnabled"})
      record().settings[name] = true;
  }
// Each use defines a getter and setter pair whose key in the record is the property's name. The
// name must also be in the constructor's list: without an entry, the getter would find a null
// value and get<bool> would throw.
#define SETTING(name)                                                    \
  HRESULT STDMETHODCALLTYPE get_##name(BOOL* v) override {               \
    UI_THREAD_ONLY();                                                    \
    return give(v, record().settings[#name].get<bool>() ? TRUE : FALSE); \
  }                                                                      \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL v) override {                \
    UI_THREAD_ONLY();                                                    \
    record().settings[#name] = v != FALSE;                               \
    return S_OK;                                                         \
  }
  SETTING(IsScriptEnabled)
  SETTING(IsWebMessageEnabled)
  SETTING(AreDefaultScriptDialogsEnabled)
  SETTING(IsStatusBarEnabled)
  SETTING(AreDevToolsEnabled)
  SETTING(AreDefaultContextMenusEnabled)
  SETTING(AreHostObjectsAllowed)
  SETTING(IsZoomControlEnabled)
  SETTING(IsBuiltInErrorPageEnabled)
#undef SETTING
};

// ---- The web view ----

class Environment;

// The host comes in through the COM methods and the test through the plain methods further down;
// they meet in the filters, the handler lists and the closed flag. A host's navigation goes from
// start_navigation through the message loop to navigate_now, which asks for the document, changes
// the source and raises ContentLoading.
class WebView final : public ComObject<ICoreWebView2> {
 public:
  explicit WebView(std::size_t index)
      : index_(index), settings_(Ref<Settings>::adopt(new Settings)) {}

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
    UI_THREAD_ONLY();
    return give_ref(out, settings_.get());
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    UI_THREAD_ONLY();
    return co_string(source_, out);
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    UI_THREAD_ONLY();
    // The closed state is tested first, so a closed view answers E_ABORT whatever the address. A
    // null address becomes "" and fails the next test as not absolute.
    if (closed_) return refused_call("Navigate", "the controller is closed", E_ABORT);
    std::string target = narrow(uri);
    if (!absolute_uri(target))
      return refused_call("Navigate", "not an absolute URI: " + target, E_INVALIDARG);
    start_navigation(std::move(target), "host");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override {
    UI_THREAD_ONLY();
    // This refusal goes into the record, so a host that starts to use the method shows up in the
    // test. The plain E_NOTIMPL methods below leave no trace.
    return refused_call("NavigateToString", "not expected of the host", E_NOTIMPL);
  }
  // Events whose handler interfaces the host does not declare: nothing to call.
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
                                                   EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* h,
                                               EventRegistrationToken* t) override {
    UI_THREAD_ONLY();
    return content_loading_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken t) override {
    UI_THREAD_ONLY();
    return content_loading_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler*,
                                              EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
                                               EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                    EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
                                                    EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                    EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler*,
                                              EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* h) override {
    UI_THREAD_ONLY();
    if (script == nullptr) return E_POINTER;
    // Identifiers are the numbers "1", "2" and so on as text. The counter never goes back, so a
    // removed script's identifier is not given out again.
    const std::string id = std::to_string(++script_ids_);
    record().scripts_added.push_back({{"id", id}, {"text", narrow(script)}, {"view", index_}});
    // Each navigation copies this count when it starts, which lets the test see whether a script
    // was added before the navigation or too late for it.
    ++scripts_in_effect_;
    if (h != nullptr) {
      // The task owns a reference to the handler and a copy of the identifier, because the host
      // may have released the handler by the time the message loop gets here.
      post_to_ui(
          [h = Ref<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::hold(h), id] {
            // The temporary wide string lives until the end of this statement, so the pointer is
            // valid during the call but not after it. A handler that needs the text later must
            // copy it.
            h->Invoke(S_OK, wide(id).c_str());
          });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override {
    UI_THREAD_ONLY();
    record().scripts_removed.push_back(narrow(id));
    --scripts_in_effect_;
    return S_OK;
  }
  // No script engine here: the script is recorded and its result is null.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler* h) override {
    UI_THREAD_ONLY();
    if (script == nullptr) return E_POINTER;
    if (closed_) return refused_call("ExecuteScript", "the controller is closed", E_ABORT);
    // The source is the page shown now. A script run right after Navigate, before the message loop
    // has turned, is recorded against the previous page.
    record().scripts_executed.push_back({{"text", narrow(script)}, {"source", source_}});
    if (h != nullptr) {
      post_to_ui([h = Ref<ICoreWebView2ExecuteScriptCompletedHandler>::hold(h)] {
        h->Invoke(S_OK, L"null");
      });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                           ICoreWebView2CapturePreviewCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    UI_THREAD_ONLY();
    if (closed_) return refused_call("Reload", "the controller is closed", E_ABORT);
    // This takes the same delayed path as Navigate, with the address shown now. Before any
    // navigation has run that is about:blank.
    start_navigation(source_, "reload");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message) override {
    UI_THREAD_ONLY();
    if (message == nullptr) return E_POINTER;
    std::string text = narrow(message);
    // accept only checks the syntax and does not throw, so bad text becomes an error code and no
    // exception crosses the COM boundary.
    if (!json::accept(text))
      return refused_call("PostWebMessageAsJson", "not JSON: " + text, E_INVALIDARG);
    return posted("json", std::move(text));
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override {
    UI_THREAD_ONLY();
    if (message == nullptr) return E_POINTER;
    return posted("string", narrow(message));
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* t) override {
    UI_THREAD_ONLY();
    return web_message_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken t) override {
    UI_THREAD_ONLY();
    return web_message_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* v) override {
    UI_THREAD_ONLY();
    // The fake runs inside the host's process, so the browser process it reports is the host
    // itself.
    return give(v, GetCurrentProcessId());
  }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* v) override {
    UI_THREAD_ONLY();
    return give(v, FALSE);
  }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* v) override {
    UI_THREAD_ONLY();
    return give(v, FALSE);
  }
  HRESULT STDMETHODCALLTYPE GoBack() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GoForward() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE
  GetDevToolsProtocolEventReceiver(LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* t) override {
    UI_THREAD_ONLY();
    return new_window_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken t) override {
    UI_THREAD_ONLY();
    return new_window_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                     EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* out) override {
    UI_THREAD_ONLY();
    return co_string("", out);
  }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT*) override {
    UI_THREAD_ONLY();
    // The object's name takes the place of the reason in the record, so the test can see which
    // object the host tried to expose.
    return refused_call("AddHostObjectToScript", narrow(name), E_NOTIMPL);
  }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override {
    UI_THREAD_ONLY();
    return refused_call("OpenDevToolsWindow", "", E_NOTIMPL);
  }
  HRESULT STDMETHODCALLTYPE
  add_ContainsFullScreenElementChanged(ICoreWebView2ContainsFullScreenElementChangedEventHandler*,
                                       EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  remove_ContainsFullScreenElementChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* v) override {
    UI_THREAD_ONLY();
    return give(v, FALSE);
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* t) override {
    UI_THREAD_ONLY();
    return resource_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken t) override {
    UI_THREAD_ONLY();
    return resource_.remove(t);
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    UI_THREAD_ONLY();
    if (uri == nullptr) return E_POINTER;
    // This list decides which requests reach the host; the copy in the record only informs the
    // test and is not consulted for matching.
    filters_.emplace_back(narrow(uri), context);
    record().filters.push_back({{"uri", narrow(uri)}, {"context", static_cast<int>(context)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    UI_THREAD_ONLY();
    if (uri == nullptr) return E_POINTER;
    const std::string u = narrow(uri);
    const auto before = filters_.size();
    // Address and context must both equal what was added; the pattern is compared as text and not
    // expanded. An unchanged size means that nothing matched, which is reported as an invalid
    // argument.
    std::erase_if(filters_, [&](auto& f) { return f.first == u && f.second == context; });
    if (filters_.size() == before) return E_INVALIDARG;
    record().filters_removed.push_back({{"uri", u}, {"context", static_cast<int>(context)}});
    return S_OK;
  }

  // ---- What the page and the runtime do, driven by the test ----

  const std::string& source() const { return source_; }
  // Dropping the handlers here matters for lifetimes: a handler that itself holds the view would
  // form a cycle with it, and neither count could reach zero. The flag also stops navigations that
  // are already queued.
  void close() {
    closed_ = true;
    content_loading_.clear();
    web_message_.clear();
    resource_.clear();
    new_window_.clear();
  }

  // A navigation runs after the call that started it has returned, as the runtime's does: the
  // document is requested (through the host's filter when one matches), the page becomes the
  // shown one and ContentLoading is raised.
  void start_navigation(std::string uri, const char* by) {
    // The entry is written when the call is made, with the number of scripts at that moment; the
    // document is added later at the same slot. An entry without a document is a navigation that
    // has not run yet or that closing overtook.
    json entry = {{"uri", uri}, {"by", by}, {"scripts", scripts_in_effect_}, {"view", index_}};
    const std::size_t slot = record().navigations.size();
    record().navigations.push_back(entry);
    // The queued task holds the view, so the view outlives a controller released in the meantime.
    Ref<WebView> self = Ref<WebView>::hold(this);
    post_to_ui([self, uri = std::move(uri), slot] { self->navigate_now(uri, slot); });
  }

  // The page goes elsewhere by itself (a link, location.replace): no call of the host's.
  void page_navigates(const std::string& uri) {
    const std::size_t slot = record().navigations.size();
    record().navigations.push_back(
        {{"uri", uri}, {"by", "page"}, {"scripts", scripts_in_effect_}, {"view", index_}});
    // Unlike the host's navigations this runs at once, so on return the handlers have been called
    // and the new source can be reported.
    navigate_now(uri, slot);
  }

  void navigate_now(const std::string& uri, std::size_t slot) {
    // The view may have been closed between the call and this dispatch, and then neither the
    // source changes nor any event is raised.
    if (closed_) return;
    const UINT64 id = ++navigation_ids_;
    // The document is requested while the old page is still the source, and ContentLoading comes
    // after the change. A host that asks for the source sees the previous address in its request
    // handler and the new one in its loading handler.
    json document = request_resource(uri, "GET", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT);
    // The record keeps the document's size and headers, not its bytes.
    document.erase("body_base64");
    if (slot < record().navigations.size()) record().navigations[slot]["document"] = document;
    source_ = uri;
    // A new object starts with a count of 1, and adopt takes over that reference. With hold the
    // count would be one too high, and the object would never go away and would stay in the count
    // of live objects.
    auto args = Ref<ContentLoadingArgs>::adopt(new ContentLoadingArgs(id));
    for (auto& h : content_loading_.snapshot()) h->Invoke(this, args.get());
  }

  json request_resource(const std::string& uri, const std::string& method,
                        COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    // A filter for all contexts matches every request, any other only its own context. A request
    // made with the "all" context therefore matches only filters that were added for all.
    const bool filtered = std::any_of(filters_.begin(), filters_.end(), [&](auto& f) {
      return (f.second == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || f.second == context) &&
             wildcard_match(f.first, uri);
    });
    // The two results are kept apart so that a test can see which half is missing: filtered true
    // with answered false means that the filter is there but no handler put a response.
    if (!filtered || resource_.size() == 0) return {{"filtered", filtered}, {"answered", false}};
    auto request = Ref<Request>::adopt(new Request(uri, method));
    auto args = Ref<ResourceArgs>::adopt(new ResourceArgs(request, context));
    for (auto& h : resource_.snapshot()) h->Invoke(this, args.get());
    json out = {{"filtered", true}, {"answered", args->response() != nullptr}};
    // The status, headers and body are read only now, after every handler has run, so later
    // changes to the response are included.
    if (Response* r = args->response()) out.update(r->read());
    return out;
  }

  // The page at source posts a message whose JSON form is json_text. Answers false when the
  // page would have no window.chrome.webview (web messages off).
  bool page_posts(const std::string& source, const std::string& json_text) {
    // The setting is read for each message, so switching it off takes effect on the next one. The
    // result says that the page could post, not that a handler was registered.
    if (closed_ || !record().settings.value("IsWebMessageEnabled", true)) return false;
    auto args = Ref<WebMessageArgs>::adopt(new WebMessageArgs(source, json_text));
    for (auto& h : web_message_.snapshot()) h->Invoke(this, args.get());
    return true;
  }

  json page_opens_window(const std::string& uri) {
    auto args = Ref<NewWindowArgs>::adopt(new NewWindowArgs(uri));
    for (auto& h : new_window_.snapshot()) h->Invoke(this, args.get());
    // Unhandled and without a web view of the host's, the runtime would open a window of its own.
    return {{"handled", args->handled()},
            {"opened", !args->handled() && !args->new_window()},
            {"handlers", new_window_.size()}};
  }

  // After close all four counts are zero. Before that, they show whether the host registered each
  // handler once and removed it again.
  json handler_counts() const {
    return {{"ContentLoading", content_loading_.size()},
            {"WebMessageReceived", web_message_.size()},
            {"WebResourceRequested", resource_.size()},
            {"NewWindowRequested", new_window_.size()}};
  }

 private:
  HRESULT posted(const char* kind, std::string text) {
    // The source tells which page was shown when the host posted, so a message meant for one page
    // but sent while another was up can be recognised.
    record().posted.push_back({{"kind", kind}, {"text", std::move(text)}, {"source", source_}});
    return S_OK;
  }
  HRESULT refused_call(const char* call, const std::string& why, HRESULT hr) {
    refuse(call, why);
    return hr;
  }

  // This is the place of the view's controller in the record, and it marks the entries that belong
  // to this view.
  std::size_t index_;
  Ref<Settings> settings_;
  std::string source_ = "about:blank";
  bool closed_ = false;
  long script_ids_ = 0;
  long scripts_in_effect_ = 0;
  UINT64 navigation_ids_ = 0;
  std::vector<std::pair<std::string, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters_;
  HandlerList<ICoreWebView2ContentLoadingEventHandler> content_loading_;
  HandlerList<ICoreWebView2WebMessageReceivedEventHandler> web_message_;
  HandlerList<ICoreWebView2WebResourceRequestedEventHandler> resource_;
  HandlerList<ICoreWebView2NewWindowRequestedEventHandler> new_window_;
};

// ---- The controller ----

class Controller final : public ComObject<ICoreWebView2Controller> {
 public:
  Controller(HWND parent, std::size_t index)
      : parent_(parent), index_(index), view_(Ref<WebView>::adopt(new WebView(index))) {
    // The entry at this index must already exist, so the environment adds an empty object to the
    // record before it constructs the controller.
    entry()["visible"] = true;
    entry()["closed"] = false;
    set_bounds_record(bounds_);
  }

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* v) override {
    UI_THREAD_ONLY();
    return give(v, visible_ ? TRUE : FALSE);
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL v) override {
    UI_THREAD_ONLY();
    visible_ = v != FALSE;
    entry()["visible"] = visible_;
    // This counts calls and not changes of state: showing a visible view twice adds two.
    entry()["visibility_changes"] = entry().value("visibility_changes", 0) + 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* out) override {
    UI_THREAD_ONLY();
    return give(out, bounds_);
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT r) override {
    UI_THREAD_ONLY();
    bounds_ = r;
    set_bounds_record(r);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* z) override {
    UI_THREAD_ONLY();
    return give(z, zoom_);
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double z) override {
    UI_THREAD_ONLY();
    zoom_ = z;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                  EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT r, double z) override {
    UI_THREAD_ONLY();
    bounds_ = r;
    zoom_ = z;
    set_bounds_record(r);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override {
    UI_THREAD_ONLY();
    entry()["focus_moves"] = entry().value("focus_moves", 0) + 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                   EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*,
                                         EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*,
                                          EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* out) override {
    UI_THREAD_ONLY();
    return give(out, parent_);
  }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override {
    UI_THREAD_ONLY();
    parent_ = parent;
    entry()["parent_changes"] = entry().value("parent_changes", 0) + 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    UI_THREAD_ONLY();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    UI_THREAD_ONLY();
    // A second Close is harmless to the view, whose part runs once. The controller stays in the
    // list afterwards, so the test can still read its state and it still counts as a live object.
    if (!closed_) view_->close();
    closed_ = true;
    entry()["closed"] = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
    UI_THREAD_ONLY();
    return give_ref(out, view_.get());
  }

  WebView& view() { return *view_; }
  HWND parent() const { return parent_; }

 private:
  // The entry is looked up on each use. A stored reference would dangle once another controller is
  // added and the array moves its elements.
  json& entry() { return record().controllers[index_]; }
  // These are the four edges and not a size: a view 800 wide placed at left 10 has 810 as its
  // third number.
  void set_bounds_record(const RECT& r) { entry()["bounds"] = {r.left, r.top, r.right, r.bottom}; }

  HWND parent_;
  std::size_t index_;
  Ref<WebView> view_;
  RECT bounds_{0, 0, 0, 0};
  double zoom_ = 1.0;
  bool visible_ = true;
  bool closed_ = false;
};

// Controllers the environment made, newest last; the test acts on the newest one.
std::vector<Ref<Controller>>& controllers() {
  // The list is never destroyed, so no object is released while the process is shutting down. It
  // also holds a reference to each controller, which keeps them alive after the host has let go.
  static auto* c = new std::vector<Ref<Controller>>;
  return *c;
}

bool fail_mode(const wchar_t* what) {
  wchar_t text[32] = {};
  // The call returns 0 when the variable is not set and the needed size, at least 32 here, when
  // the text does not fit. Both count as no failure mode, and otherwise the whole text must be
  // equal.
  const DWORD n = GetEnvironmentVariableW(kFailVariable, text, 32);
  return n > 0 && n < 32 && std::wstring_view(text) == what;
}

class Environment final : public ComObject<ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    UI_THREAD_ONLY();
    if (handler == nullptr) return E_POINTER;
    // Bad arguments are answered by the call itself. Past this point the call succeeds, and the
    // outcome reaches the handler later.
    if (!IsWindow(parent)) return E_INVALIDARG;
    auto h = Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::hold(handler);
    if (fail_mode(L"controller")) {
      // As in the real sequence, the request was accepted and only its completion reports the
      // failure, so the host has to check the code given to its handler.
      post_to_ui([h] { h->Invoke(E_FAIL, nullptr); });
      return S_OK;
    }
    post_to_ui([h, parent] {
      // The index is taken inside the task and not when the call is made. Two requests queued one
      // after the other would otherwise both see the same list size and share an entry.
      const std::size_t index = controllers().size();
      record().controllers.push_back(json::object());
      auto c = Ref<Controller>::adopt(new Controller(parent, index));
      // The list keeps a second reference. The handler gets a bare pointer and must add a
      // reference of its own if the host wants to keep the controller.
      controllers().push_back(c);
      h->Invoke(S_OK, c.get());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override {
    UI_THREAD_ONLY();
    // The new response starts with a count of 1, and that reference goes straight to the caller.
    // Null reason or header texts become empty.
    if (out == nullptr) return E_POINTER;
    *out = new Response(content, status, narrow(reason), narrow(headers));
    return S_OK;
  }
};

// ---- The test's requests ----

WebView* current_view() {
  // The loop leaves on its first pass, so it gives the newest controller's view, or falls through
  // to null when there is none.
  for (auto it = controllers().rbegin(); it != controllers().rend(); ++it) return &(*it)->view();
  return nullptr;
}

json state(const json& request) {
  Record& r = record();
  // A test that polls passes the previous posted_count to get only what is new: with 5 messages
  // and since 2 it receives entries 2, 3 and 4, and 5 as the next start. A value past the end
  // gives an empty list.
  const std::size_t since = request.value("since", std::size_t{0});
  json posted = json::array();
  for (std::size_t i = since; i < r.posted.size(); ++i) posted.push_back(r.posted[i]);
  json out = {{"environment", r.environment},
              {"controllers", r.controllers},
              {"settings", r.settings},
              {"navigations", r.navigations},
              {"scripts_added", r.scripts_added},
              {"scripts_removed", r.scripts_removed},
              {"scripts_executed", r.scripts_executed},
              {"posted", posted},
              {"posted_count", r.posted.size()},
              {"filters", r.filters},
              {"filters_removed", r.filters_removed},
              {"refused", r.refused},
              {"wrong_thread", r.wrong_thread.load()},
              {"live_objects", g_live_objects.load()}};
  // Source and handler counts describe the newest view only, while the lists above cover all views
  // together.
  if (WebView* v = current_view()) {
    out["source"] = v->source();
    out["handlers"] = v->handler_counts();
  }
  if (!controllers().empty()) {
    HWND parent = controllers().back()->parent();
    RECT client{};
    // The client area is given in the same edge order as the recorded bounds, so the test can
    // compare the two to see whether the view fills its window. The rectangle starts zeroed in
    // case the window is gone.
    GetClientRect(parent, &client);
    out["parent_client"] = {client.left, client.top, client.right, client.bottom};
    out["parent_visible"] = IsWindowVisible(parent) != FALSE;
  }
  return out;
}

void handle(const json& request, Reply reply) {
  const std::string op = request.value("op", "");
  // State is answered before a view is required, so a test can poll it while the host is still
  // starting or after a creation that failed.
  if (op == "state") return reply(state(request));
  WebView* view = current_view();
  if (view == nullptr) return reply({{"ok", false}, {"error", "no web view yet"}});
  // The handlers that run below belong to the host and may drop their references, so the view is
  // held for the duration of the request and by each queued task.
  Ref<WebView> hold = Ref<WebView>::hold(view);
  if (op == "post") {
    // Each message comes in a dispatch of its own, as the page's messages do, and the answer
    // goes once the last one has been handled.
    const std::size_t count = std::max<std::size_t>(request.value("count", std::size_t{1}), 1);
    // The texts and the counter are shared by all the tasks, so a large count does not copy the
    // message each time and the last task sees the total.
    auto source = std::make_shared<std::string>(request.value("source", ""));
    auto text = std::make_shared<std::string>(request.value("json", ""));
    auto delivered = std::make_shared<std::size_t>(0);
    for (std::size_t i = 0; i < count; ++i) {
      const bool last = i + 1 == count;
      post_to_ui([hold, source, text, delivered, last, reply] {
        // If the host turns web messages off while it handles the first of three, the other two
        // are not delivered and the reply says 1.
        if (hold->page_posts(*source, *text)) ++*delivered;
        if (last) reply({{"delivered", *delivered}});
      });
    }
    return;
  }
  if (op == "request") {
    const std::string context = request.value("context", "document");
    // This asks for a resource without navigating: the source stays and no navigation is recorded.
    // Any context other than "all" is taken as a document.
    return reply(view->request_resource(request.value("uri", ""), request.value("method", "GET"),
                                        context == "all"
                                            ? COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL
                                            : COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT));
  }
  if (op == "navigate") {
    view->page_navigates(request.value("uri", ""));
    return reply({{"source", view->source()}});
  }
  if (op == "new_window") return reply(view->page_opens_window(request.value("uri", "")));
  reply({{"ok", false}, {"error", "unknown op " + op}});
}

HRESULT create_environment(PCWSTR browser_folder, PCWSTR user_data_folder,
                           ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  // The runtime needs a single-threaded apartment on the calling thread.
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  // The two errors differ on purpose: no COM on this thread gives CO_E_NOTINITIALIZED, while a
  // thread in a multithreaded apartment gives RPC_E_CHANGED_MODE.
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return CO_E_NOTINITIALIZED;
  if (type != APTTYPE_STA && type != APTTYPE_MAINSTA) return RPC_E_CHANGED_MODE;
  // The thread is bound before the link starts, because the request handler given to the link
  // posts tasks to the UI thread, as does the completion below.
  if (!bind_ui_thread()) return E_UNEXPECTED;
  start_link(handle);
  Record& r = record();
  // A null folder is recorded as JSON null and so differs from an empty one. The count of attempts
  // is read from the old object before the assignment replaces it, and the attempt is recorded
  // before the failure test, so a failed one counts too.
  r.environment = {{"browser_folder", browser_folder ? json(narrow(browser_folder)) : json()},
                   {"user_data_folder", user_data_folder ? json(narrow(user_data_folder)) : json()},
                   {"options", options != nullptr},
                   {"created", r.environment.value("created", 0) + 1}};
  // What the loader answers when it finds no installed runtime.
  if (fail_mode(L"environment")) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  auto h = Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::hold(handler);
  post_to_ui([h] {
    // The task's own reference ends with the task, so the environment lives on only if the handler
    // added one.
    auto env = Ref<Environment>::adopt(new Environment);
    h->Invoke(S_OK, env.get());
  });
  return S_OK;
}

}  // namespace
}  // namespace brelvik::fake_webview2

// C linkage keeps the exported name free of C++ mangling, so the host can find it under the
// loader's name. The function only forwards to the code above, which sits in an unnamed namespace
// and cannot be exported itself.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_executable_folder, PCWSTR user_data_folder,
    brelvik::desktop::win32::wv2::ICoreWebView2EnvironmentOptions* environment_options,
    brelvik::desktop::win32::wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*
        environment_created_handler) {
  return brelvik::fake_webview2::create_environment(browser_executable_folder, user_data_folder,
                                                    environment_options,
                                                    environment_created_handler);
}
