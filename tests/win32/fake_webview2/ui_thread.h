#pragma once
// The thread that created the environment: the real runtime calls every handler there, from that
// thread's message loop. The fake does the same through a message-only window of its own.
#include <functional>

namespace brelvik::fake_webview2 {

// Makes the calling thread the UI thread (once; later calls from other threads answer false).
bool bind_ui_thread();
bool on_ui_thread();
// Queues fn to run on the UI thread when its loop next dispatches; false when there is no UI
// thread or its window is gone. Any thread may call it.
bool post_to_ui(std::function<void()> fn);

}  // namespace brelvik::fake_webview2
