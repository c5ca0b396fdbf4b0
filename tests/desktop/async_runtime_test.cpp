#include "desktop/async_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brelvik::desktop {
namespace {

using namespace std::chrono_literals;

// run_blocking's answer, waited for by the test.
template <class F>
auto blocking_value(AsyncRuntime& runtime, F work) {
  using Result = std::expected<std::invoke_result_t<F&>, TaskFailure>;
  std::promise<Result> answer;
  run_blocking(runtime, std::move(work), [&](Result r) { answer.set_value(std::move(r)); });
  return answer.get_future().get();
}

// Work that holds its worker until released, counting how many hold one at once.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  int holding = 0, most = 0, entered = 0;
  bool open = false;

  // Waits until released, or until the test gives up.
  void hold() {
    std::unique_lock lock(mutex);
    ++entered;
    most = std::max(most, ++holding);
    changed.notify_all();
    changed.wait_for(lock, 20s, [&] { return open; });
    --holding;
  }
  bool wait_entered(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 20s, [&] { return entered >= n; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST(AsyncRuntime, SpawnRunsOffTheCallingThreadAndSurvivesThrowingTasks) {
  auto runtime = make_async_runtime({.task_workers = 2, .max_blocking_workers = 1});
  runtime->spawn([] { throw std::runtime_error("boom"); });
  std::promise<std::thread::id> ran;
  runtime->spawn([&] { ran.set_value(std::this_thread::get_id()); });
  auto f = ran.get_future();
  ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
  EXPECT_NE(f.get(), std::this_thread::get_id());
}

TEST(AsyncRuntime, RunBlockingGivesTheValueOrTheFailureDescription) {
  auto runtime = make_async_runtime();
  const auto caller = std::this_thread::get_id();
  auto value = blocking_value(*runtime, [&] { return std::this_thread::get_id() != caller; });
  ASSERT_TRUE(value);
  EXPECT_TRUE(*value);

  auto thrown = blocking_value(*runtime, []() -> int { throw std::runtime_error("sin memoria"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error(), "task failed: sin memoria");

  auto odd = blocking_value(*runtime, []() -> int { throw 7; });
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "task failed with an unknown exception");
}

TEST(AsyncRuntime, BlockingWorkStartedByATaskDoesNotHoldItsWorker) {
  // One task worker: while the blocking work it started is held, later tasks still run.
  auto runtime = make_async_runtime({.task_workers = 1, .max_blocking_workers = 1});
  Gate gate;
  std::promise<int> blocking_result;
  runtime->spawn([&] {
    run_blocking(
        *runtime,
        [&] {
          gate.hold();
          return 42;
        },
        [&](std::expected<int, TaskFailure> v) { blocking_result.set_value(v.value_or(-1)); });
  });
  ASSERT_TRUE(gate.wait_entered(1));
  std::promise<void> next_task;
  runtime->spawn([&] { next_task.set_value(); });
  EXPECT_EQ(next_task.get_future().wait_for(10s), std::future_status::ready);
  gate.release();
  auto f = blocking_result.get_future();
  ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(f.get(), 42);
}

TEST(AsyncRuntime, BlockingPoolGrowsToTheWorkInFlightUpToItsBound) {
  const struct {
    std::size_t bound;
    int works;
    int expect_most;
  } cases[] = {
      {64, 20, 20},  // each of twenty gets its own worker: all hold one at the same time
      {3, 10, 3},    // past the bound the rest wait their turn, and every one still runs
  };
  for (const auto& c : cases) {
    auto runtime = make_async_runtime({.max_blocking_workers = c.bound});
    Gate gate;
    std::mutex mutex;
    std::vector<std::optional<TaskFailure>> done;
    std::condition_variable all_done;
    for (int i = 0; i < c.works; ++i) {
      runtime->spawn_blocking([&] { gate.hold(); },
                              [&](std::optional<TaskFailure> f) {
                                std::lock_guard lock(mutex);
                                done.push_back(std::move(f));
                                all_done.notify_all();
                              });
    }
    ASSERT_TRUE(gate.wait_entered(c.expect_most)) << c.bound;
    std::this_thread::sleep_for(50ms);  // room for any worker beyond the bound to show up
    gate.release();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(all_done.wait_for(lock, 20s, [&] { return done.size() == std::size_t(c.works); }))
        << c.bound;
    for (const auto& f : done) EXPECT_EQ(f, std::nullopt) << *f;
    EXPECT_EQ(gate.most, c.expect_most) << c.bound;
  }
}

TEST(AsyncRuntime, IdleWorkersEndAndNewWorkStartsOthers) {
  auto runtime = make_async_runtime({.task_workers = 1, .idle_timeout = 5ms});
  for (int round = 0; round < 3; ++round) {
    auto v = blocking_value(*runtime, [round] { return round; });
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, round);
    std::promise<void> ran;
    runtime->spawn([&] { ran.set_value(); });
    ASSERT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
    std::this_thread::sleep_for(50ms);  // every worker has been idle past its time
  }
}

TEST(AsyncRuntime, StoppingCancelsQueuedBlockingWorkAndWaitsForRunningWork) {
  auto runtime = make_async_runtime({.task_workers = 1, .max_blocking_workers = 1});
  Gate gate;
  std::promise<std::optional<TaskFailure>> first_done, second_done;
  runtime->spawn_blocking(
      [&] { gate.hold(); },
      [&](std::optional<TaskFailure> f) { first_done.set_value(std::move(f)); });
  ASSERT_TRUE(gate.wait_entered(1));
  std::atomic<bool> second_ran{false};
  runtime->spawn_blocking(
      [&] { second_ran = true; },
      [&](std::optional<TaskFailure> f) { second_done.set_value(std::move(f)); });
  std::thread stopper([&] { runtime.reset(); });
  auto second = second_done.get_future();
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  const auto failure = second.get();
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "task was cancelled: the runtime stopped before it ran");
  gate.release();
  stopper.join();
  EXPECT_FALSE(second_ran);
  EXPECT_EQ(first_done.get_future().get(), std::nullopt);
}

TEST(AsyncRuntime, StoppingStillRunsQueuedTasks) {
  // A task's handle is dropped at once, so a queued task must run to answer for itself; what it
  // hands to the blocking pool after the stop began hears at once that the runtime stopped.
  auto runtime = make_async_runtime({.task_workers = 1});
  AsyncRuntime* const rt = runtime.get();  // the task runs while the owner is being reset
  Gate gate;
  runtime->spawn([&] { gate.hold(); });
  ASSERT_TRUE(gate.wait_entered(1));
  std::promise<std::expected<int, TaskFailure>> queued_task;
  runtime->spawn([&] {
    run_blocking(
        *rt, [] { return 1; },
        [&](std::expected<int, TaskFailure> v) { queued_task.set_value(std::move(v)); });
  });
  std::thread stopper([&] { runtime.reset(); });
  std::this_thread::sleep_for(20ms);  // let the stop begin while the queued task waits
  gate.release();
  stopper.join();
  auto f = queued_task.get_future();
  ASSERT_EQ(f.wait_for(0s), std::future_status::ready);
  // Refused when the stop had begun before the gate opened, as it almost always has.
  const auto v = f.get();
  if (v) {
    EXPECT_EQ(*v, 1);
  } else {
    EXPECT_EQ(v.error(), "task was cancelled: the runtime stopped before it ran");
  }
}

}  // namespace
}  // namespace brelvik::desktop
