#pragma once
// The application-wide mark that an explicit quit has begun.
#include <atomic>

#include "desktop/app.h"
#include "desktop/app_builder.h"

namespace brelvik::shell {

// Only ever changed from false to true.
struct AppQuitFlag {
  AppQuitFlag() = default;
  // Managed values are moved into place once, before any handler runs.
  AppQuitFlag(AppQuitFlag&& other) noexcept : value(other.value.load()) {}

  void set() { value.exchange(true, std::memory_order_seq_cst); }
  bool is_set() const { return value.load(std::memory_order_seq_cst); }

  std::atomic<bool> value{false};
};

// Registers a new flag holding false.
desktop::AppBuilder manage_app_quit_flag(desktop::AppBuilder builder);
// The application's flag; start-up registers it before any handler can run.
AppQuitFlag& get_app_quit_flag(desktop::App& app);

}  // namespace brelvik::shell
