#pragma once
// The WebView2 host: the loader and environment shared by the application's windows, and the one
// controller and web view that fill each window. Everything here runs on the loop thread.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/application_context.h"
#include "desktop/win32/webview2_api.h"
#include "desktop/window.h"

namespace brelvik::desktop::win32 {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { reset(); }
  // Takes a reference the caller already holds (an out-parameter's).
  static ComPtr adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  // Adds a reference of its own.
  static ComPtr retain(T* p) {
    if (p) p->AddRef();
    return adopt(p);
  }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For an out-parameter: releases what was held.
  T** put() {
    reset();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

// The official loader beside the executable and the environment it made. The user-data folder is
// %LOCALAPPDATA%\<identifier>, so local storage (the launcher's server) outlives a restart.
class WebView2Runtime {
 public:
  // Fails with the reason: the DLL, its export, or the HRESULT the environment's creation gave.
  static Result<std::unique_ptr<WebView2Runtime>> load(const std::string& identifier);
  ~WebView2Runtime();
  WebView2Runtime(const WebView2Runtime&) = delete;
  WebView2Runtime& operator=(const WebView2Runtime&) = delete;

  wv2::ICoreWebView2Environment* environment() const { return environment_.get(); }

 private:
  WebView2Runtime() = default;
  HMODULE loader_ = nullptr;
  ComPtr<wv2::ICoreWebView2Environment> environment_;
};

// One web message as the runtime delivered it, with what the host knows of its sender.
struct WebMessage {
  std::string text;
  // The address of the top document that posted it (the runtime's, which no page can forge).
  std::string source;
  // The address the web view shows now.
  std::string shown;
  // The number of the document shown when it arrived; an answer goes to that document only.
  std::uint64_t document = 0;
};

struct WebViewSetup {
  // Run at document creation in the top frame, before any page script, in this order.
  std::vector<std::string> scripts;
  bool javascript = true;
  // Answers the local origin's requests; null answers every one with 404.
  std::shared_ptr<context::AssetProvider> assets;
  // Called on the loop thread for each message whose text is a string.
  std::function<void(WebMessage)> on_message;
};

class WebView2Host {
 public:
  // Makes the controller in parent, sized to its client area, with the settings, the asset filter
  // and the scripts in place before it returns.
  static Result<std::unique_ptr<WebView2Host>> create(WebView2Runtime& runtime, HWND parent,
                                                      std::string_view label, WebViewSetup setup);
  ~WebView2Host();
  WebView2Host(const WebView2Host&) = delete;
  WebView2Host& operator=(const WebView2Host&) = delete;

  Result<void> navigate(std::string_view url);
  Result<void> eval(std::string_view script);
  // Posts text to the page when the document numbered document is still the one shown; false
  // when that page is gone.
  bool post_to(std::uint64_t document, std::string_view text);
  std::uint64_t document() const { return document_; }

  void fit(HWND parent);
  void set_visible(bool visible);
  void focus();

 private:
  WebView2Host() = default;
  void serve(wv2::ICoreWebView2WebResourceRequestedEventArgs* args);

  ComPtr<wv2::ICoreWebView2Environment> environment_;
  ComPtr<wv2::ICoreWebView2Controller> controller_;
  ComPtr<wv2::ICoreWebView2> view_;
  std::shared_ptr<context::AssetProvider> assets_;
  std::function<void(WebMessage)> on_message_;
  EventRegistrationToken message_token_{}, resource_token_{}, window_token_{}, loading_token_{};
  std::uint64_t document_ = 0;
};

// The relay, the first script of every document: it carries calls from the page API to the
// host with the invoke key and takes the answers back. Top frame only.
std::string webview2_relay_script(std::string_view invoke_key);
// A page script wrapped so that it runs in the top frame only, as it does on Linux.
std::string top_frame_only(std::string_view script);

}  // namespace brelvik::desktop::win32
