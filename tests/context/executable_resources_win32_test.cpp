#include <windows.h>

#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

namespace {

std::string_view resource(LPCWSTR type, LPCWSTR name) {
  HRSRC found = FindResourceW(nullptr, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  if (loaded == nullptr) return {};
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

bool holds_utf16(std::string_view data, std::wstring_view text) {
  const std::string_view bytes(reinterpret_cast<const char*>(text.data()),
                               text.size() * sizeof(wchar_t));
  return data.find(bytes) != std::string_view::npos;
}

// This test program is a Windows executable like any other: it carries the agent's resources.
TEST(ExecutableResources, VersionBlockManifestAndIconGroup) {
  const std::string_view version =
      resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1));  // RT_VERSION
  ASSERT_FALSE(version.empty());
  for (std::wstring_view text :
       {L"000004b0", L"CompanyName", L"Brelvikan+", L"FileDescription", L"ProductName",
        L"Brelvik Print", L"FileVersion", L"ProductVersion", L"2.0.0", L"Translation"}) {
    EXPECT_TRUE(holds_utf16(version, text)) << std::string(text.begin(), text.end());
  }
  const std::string_view signature("\xBD\x04\xEF\xFE", 4);
  const std::size_t at = version.find(signature);
  ASSERT_NE(at, std::string_view::npos);
  VS_FIXEDFILEINFO fixed{};
  ASSERT_GE(version.size() - at, sizeof fixed);
  std::memcpy(&fixed, version.data() + at, sizeof fixed);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00020000u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00020000u);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));

  const std::string_view manifest =
      resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));  // RT_MANIFEST
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string_view::npos);
  EXPECT_NE(manifest.find("6595b64144ccf1df"), std::string_view::npos);
  EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string_view::npos);

  EXPECT_FALSE(resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(32512)).empty());  // RT_GROUP_ICON
}

}  // namespace
