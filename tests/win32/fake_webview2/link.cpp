#include "link.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "protocol.h"
#include "ui_thread.h"

namespace brelvik::fake_webview2 {
namespace {

struct Link {
  SOCKET s = INVALID_SOCKET;
  std::mutex write_mutex;
  RequestHandler handler;

  void send_line(const nlohmann::json& answer) {
    std::string text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    std::lock_guard lock(write_mutex);
    for (std::size_t sent = 0; sent < text.size();) {
      int n = ::send(s, text.data() + sent,
                     static_cast<int>(std::min<std::size_t>(text.size() - sent, 1 << 20)), 0);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  void serve(const std::string& line) {
    auto request = nlohmann::json::parse(line, nullptr, false);
    const nlohmann::json seq =
        request.is_object() && request.contains("seq") ? request["seq"] : nlohmann::json();
    if (!request.is_object()) {
      send_line({{"seq", seq}, {"ok", false}, {"error", "the request is not a JSON object"}});
      return;
    }
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Reply reply = [this, seq, answered](nlohmann::json answer) {
      if (answered->exchange(true)) return;
      if (!answer.is_object()) answer = {{"value", std::move(answer)}};
      answer["seq"] = seq;
      if (!answer.contains("ok")) answer["ok"] = true;
      send_line(answer);
    };
    if (!post_to_ui([this, request = std::move(request), reply]() { handler(request, reply); }))
      reply({{"ok", false}, {"error", "the program's UI thread is gone"}});
  }

  void read_loop() {
    std::string pending;
    char buf[65536];
    for (;;) {
      int got = ::recv(s, buf, sizeof buf, 0);
      if (got <= 0) return;
      pending.append(buf, static_cast<std::size_t>(got));
      std::size_t start = 0;
      for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
        serve(pending.substr(start, nl - start));
      pending.erase(0, start);
    }
  }
};

}  // namespace

void start_link(RequestHandler handler) {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return;
  wchar_t text[16] = {};
  const DWORD n = GetEnvironmentVariableW(kPortVariable, text, 16);
  if (n == 0 || n >= 16) return;
  const unsigned long port = std::wcstoul(text, nullptr, 10);
  if (port == 0 || port > 65535) return;

  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<u_short>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    closesocket(s);
    return;
  }
  BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  // Lives as long as the process: the reader thread may still be in recv when it ends.
  auto* link = new Link;
  link->s = s;
  link->handler = std::move(handler);
  std::thread([link] { link->read_loop(); }).detach();
}

}  // namespace brelvik::fake_webview2
