#include "desktop/async_runtime.h"

#include <deque>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brelvik::desktop {
namespace {
thread_local AsyncRuntime* t_current = nullptr;
}  // namespace

AsyncRuntime* AsyncRuntime::current() noexcept { return t_current; }
void AsyncRuntime::set_current(AsyncRuntime* runtime) noexcept { t_current = runtime; }

std::optional<TaskFailure> AsyncRuntime::run_guarded(const std::function<void()>& f) noexcept {
  try {
    f();
    return std::nullopt;
  } catch (const std::exception& e) {
    return TaskFailure("task failed: ") + e.what();
  } catch (...) {
    return TaskFailure("task failed with an unknown exception");
  }
}

namespace {

const char* const kCancelled = "task was cancelled: the runtime stopped before it ran";

// Fixed threads taking jobs in order. A job carries what to do when it is dropped unrun.
class WorkerPool {
 public:
  struct Job {
    std::function<void()> run;
    std::function<void()> cancel;  // may be empty
  };

  // on_start runs first on each new thread.
  WorkerPool(std::size_t threads, std::function<void()> on_start) {
    if (threads == 0) threads = 1;
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
      threads_.emplace_back([this, on_start] {
        on_start();
        work();
      });
    }
  }

  ~WorkerPool() { stop(); }

  // False once stopping has begun; the job is then not taken.
  bool push(Job job) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
  }

  void stop() {
    std::deque<Job> dropped;
    {
      std::lock_guard lock(mutex_);
      if (stopping_ && threads_.empty()) return;
      stopping_ = true;
      dropped.swap(jobs_);
    }
    ready_.notify_all();
    for (auto& job : dropped) {
      if (job.cancel) job.cancel();
    }
    for (auto& t : threads_) {
      if (t.joinable()) t.join();
    }
    threads_.clear();
  }

 private:
  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      try {
        job.run();
      } catch (...) {
        // A completion that throws must not take the worker with it.
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class ThreadPoolRuntime final : public AsyncRuntime {
 public:
  explicit ThreadPoolRuntime(const AsyncRuntimeOptions& options)
      : blocking_(options.blocking_workers, [this] { set_current(this); }),
        tasks_(options.task_workers, [this] { set_current(this); }) {}

  ~ThreadPoolRuntime() override {
    // Tasks first: a task may be waiting on blocking work, which then completes or is cancelled.
    tasks_.stop();
    blocking_.stop();
  }

  void spawn(std::function<void()> task) override {
    auto shared = std::make_shared<std::function<void()>>(std::move(task));
    if (!tasks_.push({[shared] { (void)run_guarded(*shared); }, {}})) {
      throw std::runtime_error(kCancelled);
    }
  }

  void spawn_blocking(std::function<void()> work,
                      std::function<void(std::optional<TaskFailure>)> done) override {
    auto w = std::make_shared<std::function<void()>>(std::move(work));
    auto d = std::make_shared<std::function<void(std::optional<TaskFailure>)>>(std::move(done));
    const bool queued = blocking_.push({
        [w, d] {
          auto failure = run_guarded(*w);
          (*d)(std::move(failure));
        },
        [d] { (*d)(TaskFailure(kCancelled)); },
    });
    if (!queued) (*d)(TaskFailure(kCancelled));
  }

 private:
  // Declared first so it is destroyed last.
  WorkerPool blocking_;
  WorkerPool tasks_;
};

}  // namespace

std::unique_ptr<AsyncRuntime> make_async_runtime(AsyncRuntimeOptions options) {
  return std::make_unique<ThreadPoolRuntime>(options);
}

}  // namespace brelvik::desktop
