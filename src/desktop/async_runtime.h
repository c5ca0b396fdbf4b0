#pragma once
// The application's asynchronous runtime: a small fixed pool of worker threads.
#include <functional>

namespace brelvik::desktop {

class AsyncRuntime {
 public:
  virtual ~AsyncRuntime() = default;
  // Runs task on a worker; nothing waits for it and nothing cancels it.
  virtual void spawn(std::function<void()> task) = 0;
};

}  // namespace brelvik::desktop
