#pragma once
// The application's asynchronous runtime: a small fixed pool of task workers and a separate pool
// of blocking workers, so a task may wait for blocking work without starving other tasks.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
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
  // ends only that task.
  virtual void spawn(std::function<void()> task) = 0;

  // Runs work on a blocking worker. done is called exactly once, from the thread that ran (or
  // cancelled) the work: with nothing when work returned, else with the failure's description.
  // The default runs the work as an ordinary task, which suits runtimes without a blocking pool.
  virtual void spawn_blocking(std::function<void()> work,
                              std::function<void(std::optional<TaskFailure>)> done) {
    spawn([work = std::move(work), done = std::move(done)] {
      done(run_guarded(work));
    });
  }

  // Runs f and turns an exception into its description.
  static std::optional<TaskFailure> run_guarded(const std::function<void()>& f) noexcept;

  // The runtime whose worker runs the calling thread, or null on any other thread. Lets work
  // that already runs as a task reach the blocking pool.
  static AsyncRuntime* current() noexcept;

 protected:
  // Called by an implementation on each of its worker threads when the thread starts.
  static void set_current(AsyncRuntime* runtime) noexcept;
};

// Runs work on the blocking pool and waits for it (only the calling thread waits). Gives the work's
// value, or the runtime's description of why there is none.
template <class F>
auto run_blocking(AsyncRuntime& runtime, F work)
    -> std::expected<std::invoke_result_t<F&>, TaskFailure> {
  using T = std::invoke_result_t<F&>;
  static_assert(!std::is_void_v<T>, "run_blocking needs a value");
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<T> value;
    std::optional<TaskFailure> failure;
  };
  auto shared = std::make_shared<Shared>();
  auto fn = std::make_shared<F>(std::move(work));
  try {
    runtime.spawn_blocking(
        [shared, fn] {
          T v = (*fn)();
          std::lock_guard lock(shared->mutex);
          shared->value.emplace(std::move(v));
        },
        [shared](std::optional<TaskFailure> failure) {
          std::lock_guard lock(shared->mutex);
          shared->failure = std::move(failure);
          shared->finished = true;
          shared->done.notify_all();
        });
  } catch (const std::exception& e) {
    return std::unexpected(TaskFailure("task was not started: ") + e.what());
  }
  std::unique_lock lock(shared->mutex);
  shared->done.wait(lock, [&] { return shared->finished; });
  if (shared->failure) return std::unexpected(std::move(*shared->failure));
  if (!shared->value) return std::unexpected(TaskFailure("task finished without a value"));
  return std::move(*shared->value);
}

struct AsyncRuntimeOptions {
  std::size_t task_workers = 2;
  std::size_t blocking_workers = 4;
};

// The application's runtime: its threads start at once and are joined when it is destroyed.
// Work still queued then is cancelled (a blocking waiter is told so); running work is waited for.
std::unique_ptr<AsyncRuntime> make_async_runtime(AsyncRuntimeOptions options = {});

}  // namespace brelvik::desktop
