#include "desktop/async_runtime.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace brelvik::desktop {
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

// Threads taking jobs in order. A job that finds no idle thread starts one, up to max_threads;
// past that it waits for the first thread that comes free. A thread idle for idle_timeout ends.
// A job carries what to do when it is dropped unrun.
class WorkerPool {
 public:
  struct Job {
    std::function<void()> run;
    std::function<void()> cancel;  // may be empty
  };

  WorkerPool(std::size_t max_threads, std::chrono::milliseconds idle_timeout)
      : max_threads_(max_threads == 0 ? 1 : max_threads), idle_timeout_(idle_timeout) {}

  ~WorkerPool() {
    close(Queued::cancel);
    join();
  }

  // False when the job is not taken: the pool is closed, or no thread runs and none could start.
  bool push(Job job) {
    std::vector<std::thread> ended;
    bool taken = true;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      jobs_.push_back(std::move(job));
      // Every idle or starting thread will take one queued job; a job beyond them needs a thread.
      if (jobs_.size() > idle_ + starting_ && workers_.size() < max_threads_) {
        try {
          start_thread();
        } catch (const std::system_error&) {
          // With a thread running the job waits for it; with none it would wait forever.
          if (workers_.empty()) {
            jobs_.pop_back();
            taken = false;
          }
        }
      }
      ended.swap(ended_);
    }
    if (taken) ready_.notify_one();
    for (auto& t : ended) t.join();
    return taken;
  }

  enum class Queued { run, cancel };

  // Takes no more jobs; those queued still run, or are dropped with their cancel.
  void close(Queued queued) {
    std::deque<Job> dropped;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      if (queued == Queued::cancel) dropped.swap(jobs_);
    }
    ready_.notify_all();
    for (auto& job : dropped) {
      if (job.cancel) job.cancel();
    }
  }

  // Waits for the threads of a closed pool: each ends once it finds the queue empty.
  void join() {
    std::list<std::thread> running;
    std::vector<std::thread> ended;
    {
      std::lock_guard lock(mutex_);
      running.swap(workers_);
      ended.swap(ended_);
    }
    for (auto& t : running) t.join();
    for (auto& t : ended) t.join();
  }

 private:
  using Worker = std::list<std::thread>::iterator;

  // Called with the lock held.
  void start_thread() {
    workers_.emplace_back();
    const Worker self = std::prev(workers_.end());
    try {
      *self = std::thread([this, self] { work(self); });
    } catch (...) {
      workers_.erase(self);
      throw;
    }
    ++starting_;
  }

  void work(Worker self) {
    std::unique_lock lock(mutex_);
    --starting_;
    for (;;) {
      if (!jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        try {
          job.run();
        } catch (...) {
          // A completion that throws must not take the worker with it.
        }
        job = {};  // what the job holds goes before the lock is taken again
        lock.lock();
        continue;
      }
      if (stopping_) return;  // join() waits for this thread
      ++idle_;
      const bool woken =
          ready_.wait_for(lock, idle_timeout_, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (!woken) {
        // Idle too long: hand this thread's handle to whoever joins next, and end.
        ended_.push_back(std::move(*self));
        workers_.erase(self);
        return;
      }
    }
  }

  const std::size_t max_threads_;
  const std::chrono::milliseconds idle_timeout_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  std::list<std::thread> workers_;  // threads that may still take jobs
  std::vector<std::thread> ended_;  // threads that ended while idle, not yet joined
  std::size_t idle_ = 0;            // threads waiting for a job
  std::size_t starting_ = 0;        // threads started that have not yet looked for a job
  bool stopping_ = false;
};

class ThreadPoolRuntime final : public AsyncRuntime {
 public:
  explicit ThreadPoolRuntime(const AsyncRuntimeOptions& options)
      : blocking_(options.max_blocking_workers, options.idle_timeout),
        tasks_(options.task_workers, options.idle_timeout) {}

  ~ThreadPoolRuntime() override {
    // Blocking work still queued is cancelled and new work is refused, each told so through its
    // done. Queued tasks still run, since a task has no way to hear that it was dropped; they
    // are short, and what they start on the blocking pool is refused at once. Last, running
    // blocking work ends on its own time.
    blocking_.close(WorkerPool::Queued::cancel);
    tasks_.close(WorkerPool::Queued::run);
    tasks_.join();
    blocking_.join();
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
