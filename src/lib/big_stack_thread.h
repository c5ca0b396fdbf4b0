#pragma once
// Runs one job on a thread of its own with a stack of the given size and waits for it.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace brelvik {

// Fails, with the system's description, only when the thread cannot be created.
std::expected<void, std::string> run_on_thread(std::size_t stack_size, const char* name,
                                               std::function<void()> job);

}  // namespace brelvik
