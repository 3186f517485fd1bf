#pragma once

#include <cassert>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Ref.h"

namespace bd {

/// Data assets owned by the application: event assets, car models, clips. They outlive
/// every scene, so scene objects may hold plain pointers to them.
class Assets {
 public:
  /// Creates (or returns the existing) asset of type T under `name`. A name already used by
  /// another type is a programming error.
  template <class T, class... Args>
  T& GetOrCreate(const std::string& name, Args&&... args) {
    auto found = assets.find(name);
    if (found != assets.end()) {
      auto* typed = dynamic_cast<T*>(found->second.get());
      assert(typed != nullptr && "Assets: name already used by another type");
      return *typed;
    }
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& created = *owned;
    assets.emplace(name, std::move(owned));
    return created;
  }
  /// The asset under `name`, or null when absent or of another type.
  template <class T>
  T* Find(std::string_view name) const {
    auto found = assets.find(std::string(name));
    return found != assets.end() ? dynamic_cast<T*>(found->second.get()) : nullptr;
  }
  size_t Count() const { return assets.size(); }

 private:
  std::map<std::string, std::unique_ptr<Object>, std::less<>> assets;
};

}  // namespace bd
