#include <aclapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "desktop/win32/registry_autostart.h"
#include "platform/wide_text.h"

namespace brelvik::desktop::win32 {
namespace {

const wchar_t kRun[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kApproved[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const std::string kExe = "C:\\Program Files\\Brelvik Print\\brelvik-print.exe";

std::wstring unique_name(const wchar_t* prefix) {
  return prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
}

// Two fake hives under HKCU\Software, removed with everything in them.
class FakeHives : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = L"Software\\BrelvikTests\\" + unique_name(L"autostart-");
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (base_ + L"\\machine").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &machine_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (base_ + L"\\user").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &user_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    if (machine_) RegCloseKey(machine_);
    if (user_) RegCloseKey(user_);
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
  }

  static void create(HKEY hive, const wchar_t* path) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  static void set_binary(HKEY hive, const wchar_t* path, const std::vector<BYTE>& data) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, L"Brelvik Print", 0, REG_BINARY, data.data(),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // The value's type and bytes, or nothing.
  static std::optional<std::pair<DWORD, std::vector<BYTE>>> value(HKEY hive, const wchar_t* path) {
    BYTE buf[2048];
    DWORD size = sizeof buf;
    DWORD type = 0;
    if (RegGetValueW(hive, path, L"Brelvik Print", RRF_RT_ANY | RRF_NOEXPAND, &type, buf, &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    return std::make_pair(type, std::vector<BYTE>(buf, buf + size));
  }
  static std::string text(const std::vector<BYTE>& bytes) {
    return platform::from_wide_until_nul(std::wstring_view(
        reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)));
  }

  RegistryAutostart autostart() {
    return RegistryAutostart("Brelvik Print", kExe, {"--autostart"}, {machine_, user_});
  }

  std::wstring base_;
  HKEY machine_ = nullptr;
  HKEY user_ = nullptr;
};

TEST_F(FakeHives, RoundTripInTheMachineHive) {
  auto a = autostart();
  EXPECT_EQ(a.is_enabled(), false);
  ASSERT_TRUE(a.enable().has_value());
  auto v = value(machine_, kRun);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->first, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(text(v->second), "\"" + kExe + "\" --autostart");
  EXPECT_FALSE(value(user_, kRun).has_value());
  EXPECT_EQ(a.is_enabled(), true);
  ASSERT_TRUE(a.disable().has_value());
  EXPECT_FALSE(value(machine_, kRun).has_value());
  EXPECT_EQ(a.is_enabled(), false);
  EXPECT_TRUE(a.disable().has_value()) << "removing what is not there counts as removed";
}

TEST_F(FakeHives, ApprovalValuesDecideWhetherARegisteredEntryIsEnabled) {
  struct Case {
    const char* what;
    std::vector<BYTE> user_approval;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"disabled by Explorer", {3, 0, 0, 0, 0x10, 0x2F, 0x8A, 0x11, 0x6B, 0x7A, 0xD9, 0x01}, false},
      {"enabled by Explorer", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"exactly 8 bytes, last set", {0, 0, 0, 0, 0, 0, 0, 1}, false},
      {"shorter than 8 bytes", {3, 1, 1, 1, 1, 1, 1}, true},
      {"only the first of 9 bytes set", {3, 0, 0, 0, 0, 0, 0, 0, 0}, true},
  };
  auto a = autostart();
  // Approvals kept in the machine hive: enabling writes "enabled" there.
  create(machine_, kApproved);
  ASSERT_TRUE(a.enable().has_value());
  auto written = value(machine_, kApproved);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->first, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(written->second, (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_binary(user_, kApproved, c.user_approval);
    EXPECT_EQ(a.is_enabled(), c.enabled);
  }
  // Enabling again rewrites only the approval of the hive it writes to: the other one still wins.
  set_binary(user_, kApproved, cases[0].user_approval);
  ASSERT_TRUE(a.enable().has_value());
  EXPECT_EQ(a.is_enabled(), false);
  // Disabling leaves the approvals alone.
  ASSERT_TRUE(a.disable().has_value());
  EXPECT_TRUE(value(user_, kApproved).has_value());
  EXPECT_TRUE(value(machine_, kApproved).has_value());
}

TEST_F(FakeHives, RefusedMachineHiveFallsBackToTheUser) {
  // A Run key in the machine hive that nobody may write to.
  create(machine_, kRun);
  HKEY run = nullptr;
  ASSERT_EQ(RegOpenKeyExW(machine_, kRun, 0, WRITE_DAC | KEY_READ, &run), ERROR_SUCCESS);
  EXPLICIT_ACCESSW read_only{};
  BuildExplicitAccessWithNameW(&read_only, const_cast<wchar_t*>(L"EVERYONE"), KEY_READ, SET_ACCESS,
                               NO_INHERITANCE);
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclW(1, &read_only, nullptr, &acl), ERROR_SUCCESS);
  const DWORD set = SetSecurityInfo(run, SE_REGISTRY_KEY,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr);
  LocalFree(acl);
  RegCloseKey(run);
  ASSERT_EQ(set, static_cast<DWORD>(ERROR_SUCCESS));
  HKEY probe = nullptr;
  const LONG denied = RegOpenKeyExW(machine_, kRun, 0, KEY_SET_VALUE, &probe);
  if (probe) RegCloseKey(probe);
  if (denied != ERROR_ACCESS_DENIED)
    GTEST_SKIP() << "this system lets every registry write through";

  auto a = autostart();
  create(user_, kApproved);
  ASSERT_TRUE(a.enable().has_value());
  EXPECT_FALSE(value(machine_, kRun).has_value());
  auto v = value(user_, kRun);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(text(v->second), "\"" + kExe + "\" --autostart");
  EXPECT_TRUE(value(user_, kApproved).has_value());
  EXPECT_EQ(a.is_enabled(), true);
  set_binary(user_, kApproved, {3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(a.is_enabled(), false);
  ASSERT_TRUE(a.disable().has_value()) << "access denied in the machine hive is passed over";
  EXPECT_FALSE(value(user_, kRun).has_value());
  EXPECT_EQ(a.is_enabled(), false);
}

// The system's own hives, under a name nobody else uses.
TEST(RegistryAutostart, RoundTripInTheSystemHives) {
  const std::string name = platform::from_wide(unique_name(L"Brelvik Print test "));
  RegistryAutostart a(name, current_executable_path(), {"--autostart"});
  EXPECT_EQ(a.is_enabled(), false);
  ASSERT_TRUE(a.enable().has_value());
  EXPECT_EQ(a.is_enabled(), true);
  ASSERT_TRUE(a.disable().has_value());
  EXPECT_EQ(a.is_enabled(), false);
}

TEST(QuoteWindowsArgument, ReadsBackAsTheSameArgument) {
  const std::pair<std::string, std::string> cases[] = {
      {"--autostart", "--autostart"},         {"", "\"\""},
      {"con espacio", "\"con espacio\""},     {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},   {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""}, {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
  };
  for (const auto& [arg, quoted] : cases) {
    EXPECT_EQ(quote_windows_argument(arg), quoted) << arg;
    // The system's own reading of the quoted form gives the argument back.
    int n = 0;
    const std::wstring line = L"x.exe " + platform::to_wide(quoted);
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &n);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(n, 2) << quoted;
    EXPECT_EQ(platform::from_wide(argv[1]), arg);
    LocalFree(argv);
  }
  RegistryAutostart a("x", "C:\\A B\\x.exe", {"--autostart", "dos palabras"});
  EXPECT_EQ(a.command_line(), "\"C:\\A B\\x.exe\" --autostart \"dos palabras\"");
}

}  // namespace
}  // namespace brelvik::desktop::win32
