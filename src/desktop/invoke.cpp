#include "desktop/invoke.h"

#include "json/json_text.h"

namespace brelvik::desktop {

ReplyChannel::ReplyChannel(Sink sink) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
}

void ReplyChannel::send(bool ok, std::string json) const {
  if (!state_ || state_->answered.exchange(true)) return;
  if (state_->sink) state_->sink(ok, std::move(json));
}

void ReplyChannel::resolve(std::string json) const { send(true, std::move(json)); }

void ReplyChannel::reject(std::string_view message) const {
  send(false, json::json_string(message));
}

void ReplyChannel::reject_json(std::string json) const { send(false, std::move(json)); }

bool ReplyChannel::answered() const { return state_ && state_->answered.load(); }

}  // namespace brelvik::desktop
