#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "desktop/gtk/xdg_autostart.h"

namespace brelvik::desktop::gtk {
namespace {

class XdgAutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("brelvik-autostart-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path entry() const { return dir_ / "autostart" / "Brelvik Print.desktop"; }
  std::string read() const {
    std::ifstream in(entry());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

TEST_F(XdgAutostartTest, EnableWritesTheEntryAndDisableRemovesIt) {
  XdgAutostart a(entry(), "Brelvik Print", "/opt/brelvik print/brelvik-print", {"--autostart"});
  ASSERT_EQ(a.is_enabled(), false);
  ASSERT_TRUE(a.enable());
  EXPECT_EQ(a.is_enabled(), true);
  EXPECT_NE(read().find("Exec=\"/opt/brelvik print/brelvik-print\" --autostart\n"),
            std::string::npos)
      << read();
  ASSERT_TRUE(a.disable());
  EXPECT_EQ(a.is_enabled(), false);
  // Disabling what is not there succeeds.
  EXPECT_TRUE(a.disable());
}

TEST_F(XdgAutostartTest, TheEntryLivesUnderXdgConfigHome) {
  // GLib reads the variable once per process; this is the only test here that asks it.
  ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  auto path = XdgAutostart::default_entry_path("Brelvik Print");
  ASSERT_EQ(path, entry());
  XdgAutostart a(path, "Brelvik Print", "/usr/lib/brelvik print/brelvik-print", {"--autostart"});
  EXPECT_TRUE(a.disable());  // nothing registered yet
  ASSERT_TRUE(a.enable());
  EXPECT_EQ(a.is_enabled(), true);
  EXPECT_NE(read().find("Exec=\"/usr/lib/brelvik print/brelvik-print\" --autostart\n"),
            std::string::npos)
      << read();
  // Switched off by the desktop's own settings: still there, but disabled.
  std::ofstream(entry(), std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(a.is_enabled(), false);
  ASSERT_TRUE(a.enable());
  EXPECT_EQ(a.is_enabled(), true);
}

TEST_F(XdgAutostartTest, ExecQuotingFollowsTheDesktopEntryRules) {
  struct Case {
    std::string exe;
    std::vector<std::string> args;
    std::string exec;
  };
  const Case cases[] = {
      {"/usr/bin/brelvik-print", {"--autostart"}, R"("/usr/bin/brelvik-print" --autostart)"},
      // Quote, dollar and backslash are escaped inside the quotes, then each backslash doubled.
      {R"(/o"d$d\x)", {}, R"("/o\\"d\\$d\\\\x")"},
      {"/a%b", {"x y"}, R"("/a%%b" "x y")"},
  };
  for (const auto& c : cases) EXPECT_EQ(XdgAutostart(entry(), "n", c.exe, c.args).exec_line(), c.exec);
}

TEST_F(XdgAutostartTest, AnEntrySwitchedOffCountsAsDisabled) {
  const char* offs[] = {"Hidden=true", "X-GNOME-Autostart-enabled=false"};
  for (const char* off : offs) {
    std::filesystem::create_directories(entry().parent_path());
    std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=x\n" << off << "\n";
    EXPECT_EQ(XdgAutostart(entry(), "n", "/x", {}).is_enabled(), false) << off;
  }
  // The same key in another group says nothing about this entry.
  std::ofstream(entry()) << "[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n";
  EXPECT_EQ(XdgAutostart(entry(), "n", "/x", {}).is_enabled(), true);
}

TEST_F(XdgAutostartTest, FailuresCarryTheSystemText) {
  // The autostart folder's place is taken by a file: enabling cannot create it.
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "autostart") << "x";
  XdgAutostart a(entry(), "n", "/x", {});
  auto r = a.enable();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("(os error "), std::string::npos) << r.error();
  EXPECT_FALSE(XdgAutostart(entry(), "n", "/x\n[evil]", {}).enable());
}

}  // namespace
}  // namespace brelvik::desktop::gtk
