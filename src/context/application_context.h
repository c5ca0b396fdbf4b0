#pragma once
// The one record through which the program describes itself to the desktop layer.
#include <array>
#include <concepts>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "context/application_config.h"
#include "context/asset_provider.h"
#include "context/command_authority.h"
#include "context/package_metadata.h"
#include "platform/app_icon.h"

namespace brelvik::context {

using Image = platform::RgbaImage;

// Members in the order they are built.
struct ApplicationContext {
  ApplicationConfig config;
  std::unique_ptr<AssetProvider> assets;
  std::optional<Image> default_window_icon;
  PackageMetadata package_info;
  CommandAuthority authority;
  std::array<std::string_view, 3> global_scripts{};
  std::optional<Image> app_icon;
  std::optional<Image> tray_icon;
};

// Builds the whole record. An error (a compiled-in text that does not parse) is fatal for
// start-up; an icon that cannot be loaded is not an error, the record then has none.
std::expected<ApplicationContext, std::string> build_application_context(
    std::unique_ptr<AssetProvider> assets);

// Takes the asset map by value and moves it to the heap.
template <std::derived_from<AssetProvider> Map>
std::expected<ApplicationContext, std::string> build_application_context(Map assets) {
  return build_application_context(std::unique_ptr<AssetProvider>(new Map(std::move(assets))));
}

}  // namespace brelvik::context
