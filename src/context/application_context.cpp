#include "context/application_context.h"

#include "build_config.h"
#include "context/command_access_table.h"
#include "context/page_scripts.h"
#include "context/permission_manifests.h"

namespace brelvik::context {

std::expected<ApplicationContext, std::string> build_application_context(
    std::unique_ptr<AssetProvider> assets) {
  ApplicationContext ctx;
  ctx.config = make_application_config();
  ctx.assets = std::move(assets);

  // An icon that cannot be loaded leaves the window with the system's default; start-up goes on.
  if (auto icon = platform::load_default_window_icon()) ctx.default_window_icon = std::move(*icon);

  auto metadata = make_package_metadata();
  if (!metadata) return std::unexpected(metadata.error());
  ctx.package_info = std::move(*metadata);

  PermissionManifests manifests = build_permission_manifests();
  auto table = build_command_access_table(manifests, build::kVendorDomain);
  if (!table) return std::unexpected(table.error());
  ctx.authority = make_command_authority(std::move(manifests), std::move(*table));

  ctx.global_scripts = global_page_scripts();
  return ctx;
}

}  // namespace brelvik::context
