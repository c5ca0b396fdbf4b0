#pragma once
// What both web-view backends do alike with a call that the page's relay sends: read the
// envelope, decide it (drop, reject, or run as a module or native command) and type the assets
// they serve. The backend keeps what only it can know: which document sent the call and where
// the answer goes.
#include <optional>
#include <string>
#include <string_view>

#include "desktop/invoke.h"
#include "desktop/launch_plan.h"

namespace brelvik::desktop {

// The relay's envelope: {"key":..., "cmd":..., "args":"<the arguments' JSON text>", "href":...}
// with, where the backend's channel needs it to match the answer, the relay's own "id".
struct RelayCall {
  std::string key;
  std::string cmd;
  std::string args;
  std::string href;
  std::optional<std::string> id;
};

// A fresh key for the relay of one application run: 128 bits from the system's generator, as hex.
std::string new_invoke_key();

// Nothing when the text is not such an envelope (not JSON, not an object, a field missing or not
// a string): the call is dropped unanswered.
std::optional<RelayCall> read_relay_call(std::string_view text);

// The admission used when the application brings none of its own: only the local pages may call.
Admission default_admission(std::string_view call_key, std::string_view app_key,
                            std::string_view cmd, const CallerInfo& caller);

// A call decided: dropped, rejected with text, or to run with its parsed arguments.
struct RoutedCall {
  AdmitOutcome outcome = AdmitOutcome::drop;
  std::string text;
  InvokeArgs args;
};

// Admission first, then the arguments, which are parsed only for a call that may run.
RoutedCall route_call(const Admitter& admit, std::string_view app_key, const RelayCall& call,
                      const CallerInfo& caller);

// The envelope an answer travels in back to the relay: {"ok":value} or {"err":value}.
std::string reply_envelope(bool ok, std::string_view json);

// The Content-Type an asset of the local origin is served with, from its path's extension.
std::string_view asset_content_type(std::string_view path);

}  // namespace brelvik::desktop
