#include "lib/big_stack_thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace brelvik {

namespace {
struct Job {
  std::function<void()> fn;
  std::string name;
};

void* thread_main(void* arg) {
  auto* job = static_cast<Job*>(arg);
  // Linux limits thread names to 15 bytes.
  pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
  job->fn();
  return nullptr;
}
}  // namespace

std::expected<void, std::string> run_on_thread(std::size_t stack_size, const char* name,
                                               std::function<void()> job) {
  Job j{std::move(job), name};
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return std::unexpected(std::strerror(rc));
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, &thread_main, &j);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(std::strerror(rc));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace brelvik
