#pragma once
// The application's asynchronous runtime: a small pool of task workers and a separate pool of
// blocking workers that grows with the blocking work in flight, so work that waits on the system
// never holds a task worker and two such waits never queue behind each other.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace brelvik::desktop {

// Why a piece of work gave no value: "task failed: ..." when it threw, "task was cancelled ..."
// when the runtime stopped before it ran.
using TaskFailure = std::string;

class AsyncRuntime {
 public:
  virtual ~AsyncRuntime() = default;
  // Runs task on a worker; nothing waits for it and nothing cancels it. An exception it throws
  // ends only that task. A task must not wait on the system: that is blocking work.
  virtual void spawn(std::function<void()> task) = 0;

  // Runs work on a blocking worker. done is called exactly once, from the thread that ran (or
  // cancelled) the work: with nothing when work returned, else with the failure's description.
  // The default runs the work as an ordinary task, which suits runtimes without a blocking pool.
  virtual void spawn_blocking(std::function<void()> work,
                              std::function<void(std::optional<TaskFailure>)> done) {
    spawn([work = std::move(work), done = std::move(done)] { done(run_guarded(work)); });
  }

  // Runs f and turns an exception into its description.
  static std::optional<TaskFailure> run_guarded(const std::function<void()>& f) noexcept;
};

// Runs work on the blocking pool and hands its value, or the runtime's description of why there
// is none, to done: exactly once, from the worker that ran the work (or from the thread that
// cancelled it, or at once when the runtime refuses it). Nobody waits, so a task that starts
// blocking work returns at once and its worker is free; done carries the work's answer on.
template <class F>
void run_blocking(AsyncRuntime& runtime, F work,
                  std::function<void(std::expected<std::invoke_result_t<F&>, TaskFailure>)> done) {
  using T = std::invoke_result_t<F&>;
  static_assert(!std::is_void_v<T>, "run_blocking needs a value");
  struct Shared {
    F work;
    std::function<void(std::expected<T, TaskFailure>)> done;
    std::optional<T> value;
    std::atomic<bool> answered{false};
    void finish(std::expected<T, TaskFailure> result) {
      if (!answered.exchange(true)) done(std::move(result));
    }
  };
  auto shared = std::make_shared<Shared>(std::move(work), std::move(done));
  try {
    runtime.spawn_blocking(
        [shared] { shared->value.emplace(shared->work()); },
        [shared](std::optional<TaskFailure> failure) {
          if (failure) {
            shared->finish(std::unexpected(std::move(*failure)));
          } else if (!shared->value) {
            shared->finish(std::unexpected(TaskFailure("task finished without a value")));
          } else {
            shared->finish(std::move(*shared->value));
          }
        });
  } catch (const std::exception& e) {
    shared->finish(std::unexpected(TaskFailure("task was not started: ") + e.what()));
  }
}

struct AsyncRuntimeOptions {
  std::size_t task_workers = 2;
  // Each piece of blocking work in flight gets a worker of its own up to this many; more waits
  // in order for the first worker that comes free. The server check's probe is the blocking
  // work: it holds its worker for at most its 3-second budget (plus name resolution) and one
  // socket, so 64 lets a page start about 20 checks a second before any waits, while a page
  // that floods the command costs at most 64 threads and sockets, far inside the system's limits.
  std::size_t max_blocking_workers = 64;
  // A worker with nothing to do for this long ends; the next piece of work starts a new one.
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(10);
};

// The application's runtime. Workers start when work comes and end when idle. Destroying it
// runs the tasks still queued, cancels blocking work still queued or started from then on (its
// done is told so) and waits for running blocking work, which for the probe is bounded by its
// budget: nothing handed to the runtime is lost unanswered.
std::unique_ptr<AsyncRuntime> make_async_runtime(AsyncRuntimeOptions options = {});

}  // namespace brelvik::desktop
