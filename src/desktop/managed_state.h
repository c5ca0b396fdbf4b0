#pragma once
// One value per type, owned by the application for its lifetime.
#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace brelvik::desktop {

class ManagedState {
 public:
  // Stores value unless a value of its type is already managed; gives false then.
  template <class T>
  bool manage(T value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::move(value));
    return inserted;
  }

  // The managed value of type T, or null when none was stored.
  template <class T>
  T* try_get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace brelvik::desktop
