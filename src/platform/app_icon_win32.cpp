#include "platform/app_icon.h"

#include <windows.h>

namespace brelvik::platform {
namespace {

constexpr int kAppIconResource = 32512;

std::string last_error_text(const char* what) {
  return std::string(what) + " (Win32 error " + std::to_string(GetLastError()) + ")";
}

// Reads a bitmap as 32-bit pixels, rows from top to bottom.
bool read_bitmap(HDC dc, HBITMAP bitmap, LONG width, LONG height, std::vector<std::uint8_t>& out) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &info, DIB_RGB_COLORS) ==
         height;
}

}  // namespace

std::expected<RgbaImage, std::string> load_default_window_icon() {
  return load_icon_resource(kAppIconResource);
}

std::expected<RgbaImage, std::string> load_icon_resource(int resource_id) {
  const int width = static_cast<int>(icon_size_from_metric(GetSystemMetrics(SM_CXICON)));
  const int height = static_cast<int>(icon_size_from_metric(GetSystemMetrics(SM_CYICON)));
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                             MAKEINTRESOURCEW(resource_id), IMAGE_ICON,
                                             width, height, LR_DEFAULTCOLOR));
  if (!icon) return std::unexpected(last_error_text("LoadImageW"));

  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) {
    std::string error = last_error_text("GetIconInfo");
    DestroyIcon(icon);
    return std::unexpected(error);
  }
  std::expected<RgbaImage, std::string> result = std::unexpected(std::string());
  HDC dc = nullptr;
  BITMAP bm{};
  std::vector<std::uint8_t> color, mask;
  if (!info.hbmColor) {
    result = std::unexpected(std::string("monochrome icons are not supported"));
  } else if (!GetObjectW(info.hbmColor, sizeof bm, &bm)) {
    result = std::unexpected(last_error_text("GetObjectW"));
  } else if (!(dc = CreateCompatibleDC(nullptr))) {
    result = std::unexpected(last_error_text("CreateCompatibleDC"));
  } else if (!read_bitmap(dc, info.hbmColor, bm.bmWidth, bm.bmHeight, color)) {
    result = std::unexpected(last_error_text("GetDIBits"));
  } else {
    // The mask is only needed when the colour image carries no alpha at all.
    if (info.hbmMask && !read_bitmap(dc, info.hbmMask, bm.bmWidth, bm.bmHeight, mask)) mask.clear();
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(bm.bmWidth);
    image.height = static_cast<std::uint32_t>(bm.bmHeight);
    image.rgba = bgra_to_rgba(color, mask);
    result = std::move(image);
  }
  if (dc) DeleteDC(dc);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  return result;
}

}  // namespace brelvik::platform
