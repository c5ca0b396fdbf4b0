#pragma once
// One command call as the script bridge hands it to the command handler.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace brelvik::desktop {

class App;
class Window;

// The call's arguments: parsed JSON, or a raw byte payload.
using InvokeArgs = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// One-shot reply. Copies share one answered flag, so the call is answered at most once whoever
// holds it. The sink is the backend's: it marshals onto the event loop before touching the page.
class ReplyChannel {
 public:
  using Sink = std::function<void(bool ok, std::string json)>;

  ReplyChannel() = default;
  explicit ReplyChannel(Sink sink);

  // Resolves with JSON text.
  void resolve(std::string json) const;
  // Rejects with the message as a JSON string.
  void reject(std::string_view message) const;
  // Rejects with JSON text that is already a value.
  void reject_json(std::string json) const;
  bool answered() const;

 private:
  struct State {
    Sink sink;
    std::atomic<bool> answered{false};
  };
  void send(bool ok, std::string json) const;
  std::shared_ptr<State> state_;
};

struct InvokeCall {
  std::string command;
  InvokeArgs args;
  // The calling web view's window when that web view is a single web-view window, else null.
  Window* window = nullptr;
  App* app = nullptr;
  ReplyChannel reply;
};

}  // namespace brelvik::desktop
