#include "desktop/async_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace brelvik::desktop {
namespace {

using namespace std::chrono_literals;

TEST(AsyncRuntime, SpawnRunsOffTheCallingThreadAndSurvivesThrowingTasks) {
  auto runtime = make_async_runtime({.task_workers = 2, .blocking_workers = 1});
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
  auto value = run_blocking(*runtime, [&] { return std::this_thread::get_id() != caller; });
  ASSERT_TRUE(value);
  EXPECT_TRUE(*value);

  auto thrown = run_blocking(*runtime, []() -> int { throw std::runtime_error("sin memoria"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error(), "task failed: sin memoria");

  auto odd = run_blocking(*runtime, []() -> int { throw 7; });
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "task failed with an unknown exception");
}

TEST(AsyncRuntime, TaskWaitsForBlockingWorkEvenWhenEveryTaskWorkerIsBusy) {
  // One task worker: waiting on it for blocking work must not deadlock.
  auto runtime = make_async_runtime({.task_workers = 1, .blocking_workers = 1});
  std::promise<int> result;
  runtime->spawn([&] {
    auto v = run_blocking(*runtime, [] { return 42; });
    result.set_value(v.value_or(-1));
  });
  auto f = result.get_future();
  ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(f.get(), 42);
}

TEST(AsyncRuntime, QueuedBlockingWorkIsCancelledWhenTheRuntimeStops) {
  auto runtime = make_async_runtime({.task_workers = 1, .blocking_workers = 1});
  std::promise<void> started;
  std::atomic<bool> release{false};
  std::promise<std::optional<TaskFailure>> first_done, second_done;
  runtime->spawn_blocking(
      [&] {
        started.set_value();
        while (!release) std::this_thread::sleep_for(1ms);
      },
      [&](std::optional<TaskFailure> f) { first_done.set_value(std::move(f)); });
  started.get_future().wait();
  std::atomic<bool> second_ran{false};
  runtime->spawn_blocking([&] { second_ran = true; },
                          [&](std::optional<TaskFailure> f) { second_done.set_value(std::move(f)); });
  std::thread stopper([&] { runtime.reset(); });
  auto second = second_done.get_future();
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  const auto failure = second.get();
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "task was cancelled: the runtime stopped before it ran");
  release = true;
  stopper.join();
  EXPECT_FALSE(second_ran);
  EXPECT_EQ(first_done.get_future().get(), std::nullopt);
}

}  // namespace
}  // namespace brelvik::desktop
