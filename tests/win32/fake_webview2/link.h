#pragma once
// The fake's end of the control link (protocol.h): a connection to the test's port, read on a
// thread of its own; each request is handled on the UI thread and answered from there.
#include <functional>

#include <nlohmann/json.hpp>

namespace brelvik::fake_webview2 {

// Answers one request; reply may be called later (a deferred resource response), once.
using Reply = std::function<void(nlohmann::json answer)>;
using RequestHandler = std::function<void(const nlohmann::json& request, Reply reply)>;

// Connects when the port variable is set (once; later calls do nothing). handler runs on the UI
// thread.
void start_link(RequestHandler handler);

}  // namespace brelvik::fake_webview2
